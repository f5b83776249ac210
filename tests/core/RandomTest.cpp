#include "core/Random.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace {

// Seeds whose first draw is the generator's largest and smallest raw value, found by search, so
// the two ends of a float range are reached on purpose rather than once in sixteen million draws.
constexpr uint32_t SEED_FIRST_DRAW_TOP = 14784396;
constexpr uint32_t SEED_FIRST_DRAW_BOTTOM = 68341133;

std::vector<float> Draws(uint32_t seed) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::value());
        out.push_back(Random::Range(-3.0f, 8.0f));
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
    }
    return out;
}

TEST(RandomTest, SeededRunsRepeatExactly) {
    EXPECT_EQ(Draws(42), Draws(42));
    EXPECT_NE(Draws(42), Draws(43));
}

TEST(RandomTest, FloatDrawsIncludeBothEnds) {
    Random::InitState(SEED_FIRST_DRAW_TOP);
    EXPECT_EQ(Random::value(), 1.0f);
    // Ends whose difference rounds: the top draw must still land on max itself, not next to it.
    for (float max : {5.35f, 0.7f, 2.9f, 0.3f}) {
        Random::InitState(SEED_FIRST_DRAW_TOP);
        EXPECT_EQ(Random::Range(-10.0f, max), max);
    }
    Random::InitState(SEED_FIRST_DRAW_BOTTOM);
    EXPECT_EQ(Random::value(), 0.0f);
    Random::InitState(SEED_FIRST_DRAW_BOTTOM);
    EXPECT_EQ(Random::Range(-7.5f, 2.9f), -7.5f);
}

TEST(RandomTest, FloatDrawsStayWithinTheRange) {
    Random::InitState(7);
    for (int i = 0; i < 10000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float r = Random::Range(-0.2f, 0.2f);
        ASSERT_GE(r, -0.2f);
        ASSERT_LE(r, 0.2f);
        // Reversed ends describe the same range.
        float s = Random::Range(150.0f, 3.0f);
        ASSERT_GE(s, 3.0f);
        ASSERT_LE(s, 150.0f);
    }
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, IntDrawsExcludeTheUpperEnd) {
    Random::InitState(11);
    std::set<int> coin, span;
    for (int i = 0; i < 2000; ++i) {
        coin.insert(Random::Range(0, 2));
        span.insert(Random::Range(-3, 3));
    }
    EXPECT_EQ(coin, (std::set<int>{0, 1}));
    EXPECT_EQ(span, (std::set<int>{-3, -2, -1, 0, 1, 2}));
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 3), 5);
}

TEST(RandomTest, DrawsAreEvenlySpread) {
    Random::InitState(2024);
    constexpr int N = 100000;
    std::array<int, 10> ints{};
    std::array<int, 10> floats{};
    double sum = 0;
    for (int i = 0; i < N; ++i) {
        ++ints[Random::Range(0, 10)];
        float v = Random::value();
        sum += v;
        ++floats[std::min(9, static_cast<int>(v * 10))];
    }
    // Each bucket expects 10000 with a standard deviation near 95; 500 is over five of them.
    for (int b = 0; b < 10; ++b) {
        EXPECT_NEAR(ints[b], N / 10, 500) << "int bucket " << b;
        EXPECT_NEAR(floats[b], N / 10, 500) << "float bucket " << b;
    }
    EXPECT_NEAR(sum / N, 0.5, 0.005);
}

#if defined(__GLIBCXX__)
// The desktop's recorded runs were drawn with this library's uniform_int_distribution; the game's
// own draw must give the very same numbers (and so the same numbers on every other library).
TEST(RandomTest, IntDrawsAreTheDesktopLibrarysDraws) {
    const std::pair<int, int> ranges[] = {
        {0, 2}, {0, 5}, {1, 4}, {-3, 3}, {0, 1000}, {7, 8}, {-2000000000, 2000000000}, {0, 2147483647}};
    for (auto [min, max] : ranges) {
        Random::InitState(5);
        std::mt19937 engine(5);
        std::uniform_int_distribution<int> library(min, max - 1);
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(Random::Range(min, max), library(engine)) << min << ".." << max << " draw " << i;
        }
    }
}
#endif

} // namespace
