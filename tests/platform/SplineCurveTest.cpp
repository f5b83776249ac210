#include "platform/spline/SplineCurve.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The craft's position along its path goes into every trace, so the arc lengths and their
// inversion must not move by a single bit when the quadrature is reworked. These are the
// results the quadrature gave when it was first measured, for a winding course (the halving
// stops at its first step) and for a curve that turns back on itself (where it goes deep).
struct Recorded {
    std::string name;
    std::vector<Vector3> points;
    double length;
    // LengthTo at the fractions 0.13, 0.5, 0.77.
    double lengthTo[3];
    // FractionAt at 1%, 31%, 62% and 99.9% of the length.
    double fractionAt[4];
};

void Expect(const Recorded& c);

std::vector<Vector3> Winding() {
    std::vector<Vector3> points;
    for (int i = 0; i < 24; ++i) {
        const float f = static_cast<float>(i);
        points.push_back({6.0f * std::sin(0.7f * f), 0.5f * static_cast<float>(i % 3), 25.0f * f});
    }
    return points;
}

TEST(SplineCurveTest, ArcLengthsAndTheirInversionStayBitForBit) {
    const Recorded cases[] = {
        {"winding course",
         Winding(),
         0x1.21ae543ed6355p+9,
         {0x1.2cc9e4379f843p+6, 0x1.2197f44daf309p+8, 0x1.be03c8fc62054p+8},
         {0x1.460587bae5896p-7, 0x1.3d9b9d8222706p-2, 0x1.3d67231f7a0dfp-1, 0x1.ff7db6b82844ap-1}},
        {"hairpin",
         {{0, 0, 0}, {0, 0, 10}, {0.5f, 0, 0.02f}, {1, 2, 10}},
         0x1.e3f446921d525p+4,
         {0x1.34f258d6c0c56p+2, 0x1.df9eda96bd3c2p+3, 0x1.5ba546d3e94e4p+4},
         {0x1.413768046fc22p-7, 0x1.161a797cc6bb3p-2, 0x1.2fec190b7a9c7p-1, 0x1.ff7eb2ba3843bp-1}},
    };
    // Both ways the lengths can be worked out (the processor's wide lanes, where it has them,
    // and pairs of doubles) must give the recorded bits.
    for (const bool wide : {true, false}) {
        SplineCurve::UseWideArithmetic(wide);
        for (const Recorded& c : cases) {
            SCOPED_TRACE(wide ? "wide lanes" : "pairs");
            Expect(c);
        }
    }
    SplineCurve::UseWideArithmetic(true);
}

// The same lengths and fractions either way, to the bit, on curves of every kind: gentle, tight,
// doubling back, with points all but on top of one another (where the halving goes deep).
TEST(SplineCurveTest, WideLanesAndPairsGiveTheSameBits) {
    if (!SplineCurve::UseWideArithmetic(true)) {
        GTEST_SKIP() << "this processor has no wide lanes";
    }
    std::mt19937 random(18);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.001f, 40.0f);
    const double fractions[] = {0.0, 1e-9, 0.013, 0.25, 0.5, 0.61, 0.999, 1.0};
    for (int n = 0; n < 300; ++n) {
        std::vector<Vector3> points{{0, 0, 0}};
        const int count = 2 + n % 7;
        for (int i = 1; i < count; ++i) {
            const float s = scale(random);
            points.push_back(points.back() + Vector3(step(random), step(random), step(random)) * s);
        }
        SplineCurve wide;
        SplineCurve pairs;
        SplineCurve::UseWideArithmetic(true);
        wide.Build(points, {});
        SplineCurve::UseWideArithmetic(false);
        pairs.Build(points, {});
        ASSERT_EQ(wide.Length(), pairs.Length()) << "curve " << n;
        for (const double f : fractions) {
            SplineCurve::UseWideArithmetic(true);
            const double lengthWide = wide.LengthTo(f);
            const double fractionWide = wide.FractionAt(wide.Length() * f);
            SplineCurve::UseWideArithmetic(false);
            ASSERT_EQ(lengthWide, pairs.LengthTo(f)) << "curve " << n << " to " << f;
            ASSERT_EQ(fractionWide, pairs.FractionAt(pairs.Length() * f)) << "curve " << n << " at " << f;
        }
    }
    SplineCurve::UseWideArithmetic(true);
}

void Expect(const Recorded& c) {
    const double fractions[3] = {0.13, 0.5, 0.77};
    const double shares[4] = {0.01, 0.31, 0.62, 0.999};
    SplineCurve curve;
    curve.Build(c.points, {});
    EXPECT_EQ(curve.Length(), c.length) << c.name;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(curve.LengthTo(fractions[i]), c.lengthTo[i]) << c.name << " to " << fractions[i];
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(curve.FractionAt(curve.Length() * shares[i]), c.fractionAt[i])
            << c.name << " at " << shares[i] << " of the length";
    }
}

} // namespace
