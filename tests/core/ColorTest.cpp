/*
 * Checks colour conversion between RGB and HSB, blending in both forms, and the parsing of hex
 * digits. Tables of cases hold the inputs beside the expected results, and the loops under them
 * run every row. The two Near overloads compare colours within a small tolerance and print both
 * sides on a mismatch; the HSB one also treats hue as a circle. The hex test compares with the
 * colour's own equality instead.
 */
#include "core/HSBColor.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

::testing::AssertionResult Near(HSBColor got, HSBColor want) {
    // Hue is a circle: 0 and 1 are the same.
    float hue = std::fabs(got.h - want.h);
    // Takes the shorter way round: hues 0.95 and 0.05 differ by 0.9 directly but by 0.1 across the
    // seam. Only one turn is folded, so hues two turns apart still count as different.
    hue = std::min(hue, std::fabs(1.0f - hue));
    // Each comparison is false for NaN, so a NaN in any component fails instead of slipping
    // through.
    if (hue < 1e-5f && std::fabs(got.s - want.s) < 1e-5f && std::fabs(got.b - want.b) < 1e-5f &&
        std::fabs(got.a - want.a) < 1e-5f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "hsba(" << got.h << ", " << got.s << ", " << got.b << ", " << got.a << ") vs (" << want.h
           << ", " << want.s << ", " << want.b << ", " << want.a << ")";
}

::testing::AssertionResult Near(Color got, Color want) {
    if (std::fabs(got.r - want.r) < 1e-5f && std::fabs(got.g - want.g) < 1e-5f &&
        std::fabs(got.b - want.b) < 1e-5f && std::fabs(got.a - want.a) < 1e-5f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "rgba(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") vs (" << want.r
           << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

TEST(HSBColorTest, ConvertsToAndFromRgbByTheHexcone) {
    struct Case {
        Color rgb;
        HSBColor hsb;
    };
    // Worked row: {0.2, 0.4, 0.3} has green largest and a spread of 0.2, so hue is (2 + (0.3 -
    // 0.2) / 0.2) / 6 = 5/12, saturation 0.2 / 0.4 = 0.5 and brightness 0.4. Black and greys have
    // no hue of their own and are expected to give 0 for it.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}},
        {{1, 1, 0}, {1.0f / 6, 1, 1}},
        {{0, 1, 0}, {2.0f / 6, 1, 1}},
        {{0, 1, 1}, {3.0f / 6, 1, 1}},
        {{0, 0, 1}, {4.0f / 6, 1, 1}},
        {{1, 0, 1}, {5.0f / 6, 1, 1}},
        // Red is the largest channel but blue beats green: the hue wraps just below 1.
        {{1, 0, 0.5f}, {11.0f / 12, 1, 1}},
        {{0.5f, 0.25f, 0.25f, 0.3f}, {0, 0.5f, 0.5f, 0.3f}},
        {{0.2f, 0.4f, 0.3f}, {5.0f / 12, 0.5f, 0.4f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 1, 1}, {0, 0, 1}},
        {{0.5f, 0.5f, 0.5f, 0.25f}, {0, 0, 0.5f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "rgba(" << c.rgb.r << ", " << c.rgb.g << ", " << c.rgb.b << ", " << c.rgb.a << ")");
        EXPECT_TRUE(Near(HSBColor::FromColor(c.rgb), c.hsb));
        EXPECT_TRUE(Near(c.hsb.ToColor(), c.rgb));
    }
}

TEST(HSBColorTest, RgbRoundTripsThroughHsb) {
    // 0.125 is exact in binary, so each loop lands on 1.0 itself: nine values a channel, 729
    // colours, with black, white and the greys among them.
    for (float r = 0; r <= 1.0f; r += 0.125f) {
        for (float g = 0; g <= 1.0f; g += 0.125f) {
            for (float b = 0; b <= 1.0f; b += 0.125f) {
                Color c{r, g, b, 0.75f};
                EXPECT_TRUE(Near(HSBColor::FromColor(c).ToColor(), c));
            }
        }
    }
}

TEST(HSBColorTest, HueWrapsWhenConvertingBack) {
    EXPECT_TRUE(Near(HSBColor(1.0f, 1, 1).ToColor(), Color::red));
    // One and a third turns is the same hue as 1/3, which is green; below, minus a third is the
    // same as 2/3, which is blue.
    EXPECT_TRUE(Near(HSBColor(1.0f + 1.0f / 3, 1, 1).ToColor(), Color::green));
    EXPECT_TRUE(Near(HSBColor(-1.0f / 3, 1, 1).ToColor(), Color::blue));
}

TEST(HSBColorTest, InterpolationFollowsTheBlackGreyAndShortArcRules) {
    struct Case {
        const char* what;
        HSBColor from, to;
        float t;
        HSBColor want;
    };
    // For a grey start at t 0.25, hue is the end's 0.2, saturation goes from 0 to 0.25 and
    // brightness from 0.5 to 0.625. Across the seam, 0.1 to 0.9 is a step of -0.2, so t 0.75 gives
    // -0.05, which wraps to 0.95. With two blacks the rule for a black start wins.
    const Case cases[] = {
        {"plain hues", {0.2f, 0.4f, 0.6f, 1}, {0.4f, 0.8f, 1, 0}, 0.5f, {0.3f, 0.6f, 0.8f, 0.5f}},
        {"black start takes the other's hue and saturation",
         {0.3f, 0.8f, 0, 1},
         {0.6f, 0.5f, 1, 1},
         0.25f,
         {0.6f, 0.5f, 0.25f, 1}},
        {"black end keeps the start's hue and saturation",
         {0.3f, 0.8f, 1, 1},
         {0.6f, 0.5f, 0, 1},
         0.25f,
         {0.3f, 0.8f, 0.75f, 1}},
        {"two blacks take the end's", {0.3f, 0.8f, 0, 1}, {0.6f, 0.5f, 0, 1}, 0.5f, {0.6f, 0.5f, 0, 1}},
        {"grey start takes the other's hue only",
         {0.9f, 0, 0.5f, 1},
         {0.2f, 1, 1, 1},
         0.25f,
         {0.2f, 0.25f, 0.625f, 1}},
        {"grey end keeps the start's hue",
         {0.2f, 1, 1, 1},
         {0.9f, 0, 0.5f, 1},
         0.25f,
         {0.2f, 0.75f, 0.875f, 1}},
        {"forward across 1", {0.9f, 1, 1, 1}, {0.1f, 1, 1, 1}, 0.25f, {0.95f, 1, 1, 1}},
        {"forward across 1 to the seam", {0.9f, 1, 1, 1}, {0.1f, 1, 1, 1}, 0.5f, {0.0f, 1, 1, 1}},
        {"backward across 0", {0.1f, 1, 1, 1}, {0.9f, 1, 1, 1}, 0.25f, {0.05f, 1, 1, 1}},
        {"backward across 0 and past it", {0.1f, 1, 1, 1}, {0.9f, 1, 1, 1}, 0.75f, {0.95f, 1, 1, 1}},
        {"t below 0 clamps", {0.2f, 0.4f, 0.6f, 1}, {0.4f, 0.8f, 1, 0}, -1.0f, {0.2f, 0.4f, 0.6f, 1}},
        {"t above 1 clamps", {0.9f, 0.4f, 0.6f, 1}, {0.1f, 0.8f, 1, 0}, 3.0f, {0.1f, 0.8f, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSBColor got = HSBColor::Lerp(c.from, c.to, c.t);
        EXPECT_TRUE(Near(got, c.want));
        // Near would accept an unwrapped -0.05 where 0.95 is wanted, since they are a whole turn
        // apart. These bounds catch that; 1 itself is allowed because it is the same hue as 0.
        EXPECT_GE(got.h, 0.0f);
        EXPECT_LE(got.h, 1.0f);
    }
}

TEST(ColorTest, LerpClampsT) {
    Color a{0, 0.5f, 1, 0};
    Color b{1, 0.5f, 0, 1};
    EXPECT_TRUE(Near(Color::Lerp(a, b, 0.25f), {0.25f, 0.5f, 0.75f, 0.25f}));
    EXPECT_TRUE(Near(Color::Lerp(a, b, -2), a));
    EXPECT_TRUE(Near(Color::Lerp(a, b, 2), b));
}

} // namespace

TEST(ColorHexTest, ParsesTheFourDigitFormsAndRefusesTheRest) {
    struct Case {
        const char* digits;
        bool ok;
        Color expected;
    };
    // In the short forms each digit is doubled: A becomes AA, which is 170, and 8 becomes 88,
    // which is 136. Without alpha digits the colour is opaque. A leading # is refused, so a caller
    // has to strip it first.
    const Case cases[] = {
        {"CF9E0E", true, {207 / 255.0f, 158 / 255.0f, 14 / 255.0f, 1}},
        {"0e4ecf80", true, {14 / 255.0f, 78 / 255.0f, 207 / 255.0f, 128 / 255.0f}},
        {"F0A", true, {1, 0, 170 / 255.0f, 1}},
        {"F0A8", true, {1, 0, 170 / 255.0f, 136 / 255.0f}},
        {"", false, {}},
        {"12345", false, {}},
        {"GG0000", false, {}},
        {"#CF9E0E", false, {}},
    };
    for (const Case& c : cases) {
        // Starts from a known colour because a refused parse must leave `out` untouched; the empty
        // `expected` of the refused rows is never compared.
        Color out = Color::clear;
        EXPECT_EQ(Color::TryParseHex(c.digits, out), c.ok) << c.digits;
        EXPECT_EQ(out, c.ok ? c.expected : Color::clear) << c.digits;
    }
}
