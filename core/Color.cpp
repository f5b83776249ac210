/*
 * Turns hexadecimal colour text into float channels, checking the length and every digit before
 * converting anything, so `out` is written only once the whole text is known to be good.
 */
#include "core/Color.h"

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

bool Color::TryParseHex(std::string_view digits, Color& out) {
    const size_t length = digits.size();
    if (length != 3 && length != 4 && length != 6 && length != 8) {
        return false;
    }
    for (char c : digits) {
        if (HexDigit(c) < 0) {
            return false;
        }
    }
    const bool shortForm = length <= 4;
    const size_t channels = shortForm ? length : length / 2;
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < channels; ++i) {
        // Times 17 repeats the digit: 'a' is 10 and 10 * 17 = 170 = 0xaa, the byte "aa" gives in
        // the long form.
        int byte =
            shortForm ? HexDigit(digits[i]) * 17 : HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]);
        values[i] = static_cast<float>(byte) / 255.0f;
    }
    out = Color(values[0], values[1], values[2], values[3]);
    return true;
}
