#include "core/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// strtod and strtof skip leading space, take a '+' and hexadecimal: refused here, so the text
// reads the same as it would with std::from_chars.
bool Plain(std::string_view text) {
    if (text.empty() || text.front() == '+' || text.front() == ' ' ||
        (text.front() >= '\t' && text.front() <= '\r')) {
        return false;
    }
    return text.find_first_of("xXpP") == std::string_view::npos;
}

template <typename T, typename Read> bool Parse(std::string_view text, T& out, Read read) {
    if (!Plain(text)) {
        return false;
    }
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const T value = read(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) {
        return false;
    }
    out = value;
    return true;
}

// The text of mantissa × 10^exponent.
std::string Decimal(int64_t mantissa, int exponent) {
    return std::to_string(mantissa) + "e" + std::to_string(exponent);
}

// The shortest form is written in fixed or scientific notation, whichever is shorter (fixed on a
// tie). A fixed form with no fraction shows every digit of the whole number (134217728, not
// 134217730), so the float reads as exactly itself.
bool IsWholeInFixedForm(int64_t mantissa, int exponent) {
    const int digits = static_cast<int>(std::to_string(mantissa < 0 ? -mantissa : mantissa).size());
    const int scientificExponent = exponent + digits - 1;
    if (scientificExponent < digits - 1) {
        return false;
    }
    const int fixedLength = scientificExponent + 1;
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + 4;
    return fixedLength <= scientificLength;
}

} // namespace

namespace NumberText {

bool ToFloat(std::string_view text, float& out) {
    return Parse(text, out, [](const char* s, char** end) { return std::strtof(s, end); });
}

bool ToDouble(std::string_view text, double& out) {
    return Parse(text, out, [](const char* s, char** end) { return std::strtod(s, end); });
}

double ShortestDouble(float value) {
    if (!std::isfinite(value) || value == 0.0f) {
        return value;
    }
    // For each length, the nearest decimal of that many digits is the one to try first; when it
    // does not read back, only the neighbour on the far side of the value can (the interval of
    // texts that read back as the value is lopsided at powers of two).
    for (int digits = 1; digits <= 9; ++digits) {
        char text[48];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        const std::string_view shown(text);
        const size_t e = shown.find('e');
        std::string mantissaDigits;
        for (char c : shown.substr(0, e)) {
            if (c >= '0' && c <= '9') {
                mantissaDigits += c;
            }
        }
        const int64_t nearest = std::stoll(mantissaDigits) * (value < 0.0f ? -1 : 1);
        const int exponent = std::stoi(std::string(shown.substr(e + 1))) - (digits - 1);

        // A larger mantissa is a larger number, for negative ones too.
        const double nearestValue = std::strtod(Decimal(nearest, exponent).c_str(), nullptr);
        const int64_t other = nearestValue < static_cast<double>(value) ? nearest + 1 : nearest - 1;
        for (int64_t mantissa : {nearest, other}) {
            const std::string candidate = Decimal(mantissa, exponent);
            if (std::strtof(candidate.c_str(), nullptr) == value) {
                return IsWholeInFixedForm(mantissa, exponent)
                           ? static_cast<double>(value)
                           : std::strtod(candidate.c_str(), nullptr);
            }
        }
    }
    return value;
}

} // namespace NumberText
