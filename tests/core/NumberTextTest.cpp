#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

// What the traces were written with before: the shortest form from the standard library.
double LibraryShortest(float value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    double result = value;
    std::from_chars(text, end, result);
    return result;
}

float FromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(NumberTextTest, ShortestDoubleMatchesTheLibrarysShortestForm) {
    const float table[] = {0.4f, -0.4f, 0.02f, 1.0f / 60.0f, 1.5f, 100000.0f, 1e-7f, 3.4028235e38f,
                           std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                           // Powers of two, where the texts that read back lie lopsided around the value.
                           8388608.0f, 0.5f, 0.125f, 1.1754944e-38f, 17179869184.0f, 9.094947e-13f, -0.0f,
                           123456.79f, 0.1f + 0.2f};
    for (float value : table) {
        EXPECT_EQ(NumberText::ShortestDouble(value), LibraryShortest(value)) << value;
    }
    // Every power of two, and a seeded sweep over all kinds of bit patterns.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        const float value = std::ldexp(1.0f, exponent);
        ASSERT_EQ(NumberText::ShortestDouble(value), LibraryShortest(value)) << value;
    }
    std::mt19937 random(1);
    for (int i = 0; i < 50000; ++i) {
        const float value = FromBits(random());
        if (std::isfinite(value)) {
            ASSERT_EQ(NumberText::ShortestDouble(value), LibraryShortest(value)) << value;
        }
    }
}

TEST(NumberTextTest, ReadersTakeTheWholeTextOrLeaveTheTargetAlone) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"2.5", true, 2.5}, {"-0.25", true, -0.25}, {"1e3", true, 1000.0}, {".5", true, 0.5},
        {"", false, 0},     {" 1", false, 0},       {"+1", false, 0},      {"1 ", false, 0},
        {"1.5s", false, 0}, {"0x10", false, 0},     {"abc", false, 0},     {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        double d = 7.0;
        float f = 7.0f;
        EXPECT_EQ(NumberText::ToDouble(c.text, d), c.ok) << c.text;
        EXPECT_EQ(NumberText::ToFloat(c.text, f), c.ok) << c.text;
        EXPECT_EQ(d, c.ok ? c.value : 7.0) << c.text;
        EXPECT_EQ(f, c.ok ? static_cast<float>(c.value) : 7.0f) << c.text;
    }
    // A float reader refuses what only a double can hold.
    float f = 7.0f;
    EXPECT_FALSE(NumberText::ToFloat("1e300", f));
    EXPECT_EQ(f, 7.0f);
    // The view's end is the number's end, whatever follows it in memory.
    double d = 0.0;
    EXPECT_TRUE(NumberText::ToDouble(std::string_view("12.5xyz").substr(0, 4), d));
    EXPECT_EQ(d, 12.5);
}

} // namespace
