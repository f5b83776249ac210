#include "utils/MaterialUtils.h"

#include "core/Mathf.h"

namespace TamberUtils::MaterialManagament {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool MaterialUtils::TryGetColor(std::string_view code, Color& color) {
    const size_t length = code.size();
    if (length != 3 && length != 4 && length != 6 && length != 8) {
        return false;
    }
    for (char c : code) {
        if (HexDigit(c) < 0) {
            return false;
        }
    }
    const bool shortForm = length <= 4;
    const size_t channels = shortForm ? length : length / 2;
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < channels; ++i) {
        // A short digit d stands for the byte dd.
        int byte =
            shortForm ? HexDigit(code[i]) * 17 : HexDigit(code[2 * i]) * 16 + HexDigit(code[2 * i + 1]);
        values[i] = static_cast<float>(byte) / 255.0f;
    }
    color = Color(values[0], values[1], values[2], values[3]);
    return true;
}

Color MaterialUtils::GetColor(const std::string& code) {
    Color color(0.0f, 0.0f, 0.0f, 0.0f);
    TryGetColor(code, color);
    return color;
}

std::string MaterialUtils::GetCode(Color color) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string code;
    code.reserve(8);
    for (float channel : {color.r, color.g, color.b, color.a}) {
        int byte = Mathf::Clamp(Mathf::RoundToInt(channel * 255.0f), 0, 255);
        code.push_back(DIGITS[byte >> 4]);
        code.push_back(DIGITS[byte & 15]);
    }
    return code;
}

} // namespace TamberUtils::MaterialManagament
