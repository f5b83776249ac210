/*
 * Checks the vector types on the handedness of Cross, on inputs too short or too parallel for
 * plain formulas, and on projection and length clamping with round numbers.
 */
#include "core/Vector3.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(VectorTest, CrossFollowsTheLeftHandedAxes) {
    // X right, Y up, Z forward: right x up is forward, up x forward is right.
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    // Swapping the operands flips the sign, so this gives back and not forward.
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::right), Vector3::back);
}

TEST(VectorTest, DegenerateInputsGiveZeroNotNaN) {
    // The input is not zero, only too short to normalise, and still has to give zero.
    EXPECT_EQ(Vector3(1e-7f, 0, 0).normalized(), Vector3::zero);
    EXPECT_EQ(Vector2(0, 1e-7f).normalized(), Vector2::zero);
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
    EXPECT_EQ(Vector3::Project(Vector3::one, Vector3::zero), Vector3::zero);
    // Rounding can push the cosine of parallel vectors just past 1.
    Vector3 v{0.1f, 0.7f, 0.3f};
    EXPECT_FALSE(std::isnan(Vector3::Angle(v, v * 3.0f)));
    EXPECT_NEAR(Vector3::Angle(v, v * 3.0f), 0.0f, 0.05f);
    EXPECT_NEAR(Vector3::Angle(v, -v), 180.0f, 0.05f);
}

TEST(VectorTest, ProjectionSplitsAVectorAlongAndAcrossANormal) {
    Vector3 v{3, 4, 5};
    Vector3 n{0, 2, 0};
    // n is not a unit vector, so its squared length must be divided out: 8 / 4 = 2, and 2 * n =
    // (0, 4, 0).
    EXPECT_EQ(Vector3::Project(v, n), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane(v, n), Vector3(3, 0, 5));
}

TEST(VectorTest, ClampMagnitudeShortensOnlyLongVectors) {
    EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 4}, 10), Vector3(0, 3, 4));
    // The length is 5, so a limit of 2.5 halves each component.
    Vector3 c = Vector3::ClampMagnitude({0, 3, 4}, 2.5f);
    EXPECT_FLOAT_EQ(c.y, 1.5f);
    EXPECT_FLOAT_EQ(c.z, 2.0f);
    Vector2 d = Vector2::ClampMagnitude({6, 8}, 5);
    EXPECT_FLOAT_EQ(d.x, 3.0f);
    EXPECT_FLOAT_EQ(d.y, 4.0f);
}

} // namespace
