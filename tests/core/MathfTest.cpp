/*
 * Checks the scalar helpers of Mathf, and the Lerp and MoveTowards of the vector types beside
 * them, against results worked out by hand. Most tests walk a small table of inputs and expected
 * values and name the failing row in a trace or message. The rows lean on the edges, such as t
 * outside 0 to 1, an empty range, values just below zero, exact halves and the half turn.
 */
#include "core/Mathf.h"

#include "core/Vector3.h"

#include <gtest/gtest.h>

namespace {

TEST(MathfTest, LerpOfFloatsAndVectorsClampsT) {
    struct Case {
        float t, want;
    };
    const Case cases[] = {{-1.0f, 2.0f}, {0.0f, 2.0f}, {0.25f, 3.0f}, {1.0f, 6.0f}, {1.5f, 6.0f}};
    // The vector ends mirror the scalar pair 2 to 6, so one want serves all three types: t = 0.25
    // gives 2 + 4 * 0.25 = 3 for the float and (3, -3) for Vector2.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "t = " << c.t);
        EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 6.0f, c.t), c.want);
        EXPECT_EQ(Vector2::Lerp({2, -2}, {6, -6}, c.t), Vector2(c.want, -c.want));
        EXPECT_EQ(Vector3::Lerp({2, 0, -2}, {6, 0, -6}, c.t), Vector3(c.want, 0, -c.want));
    }
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 6.0f, 1.5f), 8.0f);
    EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, -1.0f), -Vector3::one);
}

TEST(MathfTest, InverseLerpClampsAndToleratesAnEmptyRange) {
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 6.0f, 3.0f), 0.25f);
    // With the ends reversed the fraction still runs from the first to the second: (3 - 6) / (2 -
    // 6) = 0.75.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(6.0f, 2.0f, 3.0f), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 6.0f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 6.0f, -10.0f), 0.0f);
    // Equal ends would make this 0 / 0, so 0 is expected instead of NaN.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4.0f, 4.0f, 4.0f), 0.0f);
}

TEST(MathfTest, RepeatWrapsIntoTheHalfOpenRange) {
    struct Case {
        float v, length, want;
    };
    const Case cases[] = {
        {370, 360, 10},
        {-10, 360, 350},
        {720, 360, 0},
        {-360, 360, 0},
        {5.5f, 2, 1.5f},
        {-0.25f, 1, 0.75f},
        // So close below zero that v + length rounds to length itself: that is 0 on the circle.
        {-1e-8f, 360, 0},
        {-1e-9f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Repeat(" << c.v << ", " << c.length << ")");
        float got = Mathf::Repeat(c.v, c.length);
        EXPECT_NEAR(got, c.want, 1e-5f);
        // The tolerance above would accept -1e-8 for 0, so the range is checked exactly as well: 0
        // may be returned, length may not.
        EXPECT_GE(got, 0.0f);
        EXPECT_LT(got, c.length);
    }
}

TEST(MathfTest, DeltaAngleIsTheShortestSignedTurn) {
    struct Case {
        float from, to, want;
    };
    // Results lie above -180 and up to 180. From 350 to 10 is -340, plus a whole turn 20, and a
    // half turn is +180 in either direction.
    const Case cases[] = {
        {10, 30, 20},  {30, 10, -20},  {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
        {180, 0, 180}, {0, -180, 180}, {0, 190, -170}, {-720, 45, 45}, {0, 540, 180},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.from, c.to), c.want)
            << "DeltaAngle(" << c.from << ", " << c.to << ")";
    }
}

TEST(MathfTest, RoundingSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float v;
        int want;
    };
    const Case cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},  {3.5f, 4},  {-0.5f, 0},
                          {-1.5f, -2}, {-2.5f, -2}, {2.49f, 2}, {2.51f, 3}, {-2.51f, -3}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.want) << "RoundToInt(" << c.v << ")";
        // For -0.5 a result of -0 passes too, since -0 equals 0.
        EXPECT_EQ(Mathf::Round(c.v), static_cast<float>(c.want)) << "Round(" << c.v << ")";
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(2.0001f), 3);
}

TEST(MathfTest, ApproximatelyIsRelativeWithAFloorNearZero) {
    struct Case {
        float a, b;
        bool want;
    };
    // The allowed gap grows with the values: 0.5 passes at a million, while 0.00001 already fails
    // at 1.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false}, {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {0.0f, 0.0f, true},      {0.0f, 1e-40f, true},
        {0.0f, 1e-30f, false},      {-1.0f, 1.0f, false},    {0.1f + 0.2f, 0.3f, true},
        {-5.0f, -5.000001f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.want) << "Approximately(" << c.a << ", " << c.b << ")";
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.want) << "Approximately(" << c.b << ", " << c.a << ")";
    }
}

TEST(MathfTest, MoveTowardsNeverOvershoots) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    // The target is 5 away, so a step of 2.5 goes half way, and a step of 7 must land on the
    // target itself.
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 2.5f), Vector3(0, 1.5f, 2));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 7.0f), Vector3(0, 3, 4));
}

} // namespace
