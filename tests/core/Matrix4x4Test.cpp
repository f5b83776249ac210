/*
 * Checks Matrix4x4 against the same transform done step by step with Quaternion and Vector3,
 * against its own inverse and transpose, and against known points of a perspective view.
 */
#include "core/Matrix4x4.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenMoves) {
    Vector3 t{1, 2, 3};
    Quaternion q = Quaternion::Euler(30, 45, 60);
    Vector3 s{2, 0.5f, -1};
    Matrix4x4 m = Matrix4x4::TRS(t, q, s);
    for (Vector3 p : {Vector3(1, 0, 0), Vector3(0.3f, -2, 5), Vector3(-1, 1, 1)}) {
        ExpectNear(m.MultiplyPoint(p), t + q * Vector3::Scale(s, p));
        ExpectNear(m.MultiplyPoint3x4(p), t + q * Vector3::Scale(s, p));
        // A vector is a direction, so unlike the two point calls it must not pick up t.
        ExpectNear(m.MultiplyVector(p), q * Vector3::Scale(s, p));
    }
    ExpectNear(m.GetPosition(), t);
}

TEST(Matrix4x4Test, InverseUndoesAndSingularGivesZeros) {
    Matrix4x4 m = Matrix4x4::TRS({4, -1, 2}, Quaternion::Euler(10, 200, -35), {3, 2, 0.25f});
    Matrix4x4 product = m * m.inverse();
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_NEAR(product(row, col), row == col ? 1.0f : 0.0f, 1e-4f);
        }
    }
    // Rotation and translation leave volume alone, so only the scales count: 3 * 2 * 0.25 = 1.5.
    EXPECT_NEAR(m.determinant(), 3 * 2 * 0.25f, 1e-4f);
    Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
    EXPECT_EQ(flat.inverse().m[0], 0.0f);
    EXPECT_EQ(m.transpose().transpose(), m);
}

TEST(Matrix4x4Test, PerspectiveMapsTheNearAndFarPlanes) {
    // The view looks down -Z. At 90 degrees the near plane, 1 away, reaches tan 45 = 1 up and,
    // with aspect 2, 2 sideways.
    Matrix4x4 p = Matrix4x4::Perspective(90.0f, 2.0f, 1.0f, 100.0f);
    ExpectNear(p.MultiplyPoint({0, 0, -1}), {0, 0, -1});
    ExpectNear(p.MultiplyPoint({0, 0, -100}), {0, 0, 1});
    ExpectNear(p.MultiplyPoint({2, 1, -1}), {1, 1, -1}); // the corner of the near plane
}

} // namespace
