/*
 * Checks the conversion between hexadecimal colour codes and float colours in both directions,
 * including codes that must be refused.
 */
#include "utils/MaterialUtils.h"

#include "ColorExpectations.h"

#include <gtest/gtest.h>

using TamberUtils::MaterialManagament::MaterialUtils;

namespace {

TEST(ColorCodes, CodesReadAsWholeBytesOver255) {
    struct Case {
        const char* code;
        Color expected;
    };
    // A short code doubles each digit, so F80 reads as FF8800 and its green is 0x88, or 136. Six
    // and three digits leave alpha at 1.
    const Case cases[] = {
        {"CF9E0E", {207 / 255.0f, 158 / 255.0f, 14 / 255.0f, 1.0f}},
        {"0E4ECF", {14 / 255.0f, 78 / 255.0f, 207 / 255.0f, 1.0f}},
        {"cf9e0e", {207 / 255.0f, 158 / 255.0f, 14 / 255.0f, 1.0f}},
        {"00000080", {0.0f, 0.0f, 0.0f, 128 / 255.0f}},
        {"F80", {1.0f, 136 / 255.0f, 0.0f, 1.0f}},
        {"F808", {1.0f, 136 / 255.0f, 0.0f, 136 / 255.0f}},
        // Not colour codes: transparent black.
        {"", Color::clear},
        {"CF9E0", Color::clear},
        {"#CF9E0E", Color::clear},
        {"GG0000", Color::clear},
        {"CF9E0E00FF", Color::clear},
    };
    for (const Case& c : cases) {
        ExpectColor(MaterialUtils::GetColor(c.code), c.expected, c.code);
        Color probe = Color::white;
        // Transparent black doubles as the mark of a refused code, so a valid "00000000" cannot go
        // in this table; the round trip below covers it.
        EXPECT_EQ(MaterialUtils::TryGetColor(c.code, probe), !(c.expected == Color::clear)) << c.code;
    }
}

TEST(ColorCodes, CodesAndColoursRoundTrip) {
    EXPECT_EQ(MaterialUtils::GetCode(MaterialUtils::GetColor("CF9E0E")), "CF9E0EFF");
    for (const char* code : {"00000000", "FFFFFFFF", "0E4ECF7F", "01020304", "FEFDFCFB"}) {
        EXPECT_EQ(MaterialUtils::GetCode(MaterialUtils::GetColor(code)), code);
    }
    // Every byte value must survive, which fails if GetCode truncates a product that lands just
    // under a whole number.
    for (int byte = 0; byte < 256; ++byte) {
        Color grey(byte / 255.0f, byte / 255.0f, byte / 255.0f, 1.0f);
        Color back = MaterialUtils::GetColor(MaterialUtils::GetCode(grey));
        ASSERT_FLOAT_EQ(back.r, grey.r) << byte;
    }
    // Out-of-range channels are clamped, not wrapped.
    EXPECT_EQ(MaterialUtils::GetCode(Color(2.0f, -1.0f, 0.5f, 1.0f)), "FF0080FF");
}

} // namespace
