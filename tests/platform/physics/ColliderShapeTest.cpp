/*
 * Checks collider geometry against numbers worked out by hand. Boxes and spheres are first tested
 * as bare shapes, with no world: in pairs through Overlap, then singly against rays and swept
 * spheres. The casts fill a CastResult with distance, contact point and normal. The last test
 * needs the fixture's world, because there the shapes come from colliders whose entities have a
 * parent, a turn and a scale.
 */
#include "platform/physics/ColliderShape.h"

#include "PhysicsFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The size is the full edge length while Box takes half extents, so it is halved here: a cube of
// size 1 at the origin reaches from -0.5 to 0.5.
ColliderShape Cube(Vector3 center, float size, Quaternion rotation = Quaternion::identity) {
    return ColliderShape::Box(center, rotation, Vector3{size, size, size} * 0.5f);
}

struct OverlapCase {
    const char* name;
    ColliderShape a;
    ColliderShape b;
    bool overlap;
};

TEST(ColliderShapeTest, OverlapTable) {
    // About 0.707, which is also how far a unit cube turned by 45 degrees reaches. In the turned
    // box rows the neighbour's near face lies at 1.2 - 0.5 = 0.7, inside that reach, or at 1.22 -
    // 0.5 = 0.72, beyond it.
    const float h = std::sqrt(2.0f) * 0.5f; // half diagonal of a unit square
    const Quaternion z45 = Quaternion::Euler(0, 0, 45);
    const Quaternion x45 = Quaternion::Euler(45, 0, 0);
    // Touching counts as overlap, so many rows sit right at the limit. The box corner at (1, 1, 1)
    // is sqrt(0.75), about 0.866, from the sphere's centre: radius 0.8 misses and 0.9 hits.
    const OverlapCase cases[] = {
        {"spheres apart", ColliderShape::Sphere({0, 0, 0}, 1), ColliderShape::Sphere({2.01f, 0, 0}, 1),
         false},
        {"spheres touching", ColliderShape::Sphere({0, 0, 0}, 1), ColliderShape::Sphere({2, 0, 0}, 1), true},
        {"sphere inside sphere", ColliderShape::Sphere({0, 0, 0}, 3),
         ColliderShape::Sphere({0.5f, 0, 0}, 0.1f), true},
        {"boxes sharing a face", Cube({0, 0, 0}, 1), Cube({1, 0, 0}, 1), true},
        {"boxes sharing an edge", Cube({0, 0, 0}, 1), Cube({1, 1, 0}, 1), true},
        {"boxes sharing a corner", Cube({0, 0, 0}, 1), Cube({1, 1, 1}, 1), true},
        {"boxes a hair apart", Cube({0, 0, 0}, 1), Cube({1.001f, 0, 0}, 1), false},
        {"box inside box", Cube({0, 0, 0}, 4), Cube({0.2f, 0.3f, 0}, 1), true},
        {"turned box reaches with its corner", Cube({0, 0, 0}, 1, Quaternion::Euler(0, 45, 0)),
         Cube({1.2f, 0, 0}, 1), true},
        {"turned box corner falls short", Cube({0, 0, 0}, 1, Quaternion::Euler(0, 45, 0)),
         Cube({1.22f, 0, 0}, 1), false},
        // Crossed edges: only an edge-by-edge axis separates these two.
        {"crossed edges apart", Cube({0, 0, 0}, 1, z45), Cube({0, 2 * h + 0.01f, 0}, 1, x45), false},
        {"crossed edges touching", Cube({0, 0, 0}, 1, z45), Cube({0, 2 * h - 0.01f, 0}, 1, x45), true},
        {"sphere on a box face", Cube({0, 0, 0}, 2), ColliderShape::Sphere({1.5f, 0, 0}, 0.5f), true},
        {"sphere off a box corner", Cube({0, 0, 0}, 2), ColliderShape::Sphere({1.5f, 1.5f, 1.5f}, 0.8f),
         false},
        {"sphere on a box corner", Cube({0, 0, 0}, 2), ColliderShape::Sphere({1.5f, 1.5f, 1.5f}, 0.9f), true},
        {"sphere off a turned box", Cube({0, 0, 0}, 2, Quaternion::Euler(0, 45, 0)),
         ColliderShape::Sphere({1.0f + std::sqrt(2.0f) * 0.5f + 0.05f, 0, 1.0f - std::sqrt(2.0f) * 0.5f},
                               0.04f),
         false},
        {"sphere inside a box", Cube({0, 0, 0}, 2), ColliderShape::Sphere({0.1f, 0, 0}, 0.2f), true},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(ColliderShape::Overlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on the order of the arguments, also when a box meets a
        // sphere.
        EXPECT_EQ(ColliderShape::Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

TEST(ColliderShapeTest, RaycastReportsEntryPointNormalAndDistance) {
    // The quarter turn leaves the cube's outline as it was, with its near face at z = 4, but its
    // own axes no longer match the world's. A normal left in box space would lie along x and fail
    // the check below.
    ColliderShape box = Cube({0, 0, 5}, 2, Quaternion::Euler(0, 90, 0));
    CastResult r;
    ASSERT_TRUE(box.Raycast({0, 0, 0}, Vector3::forward, 100, r));
    EXPECT_NEAR(r.distance, 4, 1e-5);
    EXPECT_NEAR(r.point.z, 4, 1e-5);
    EXPECT_NEAR(r.normal.z, -1, 1e-5);
    EXPECT_FALSE(box.Raycast({0, 0, 0}, Vector3::forward, 3.99f, r)) << "beyond maxDistance";
    EXPECT_FALSE(box.Raycast({0, 1.01f, 0}, Vector3::forward, 100, r)) << "passes above";
    EXPECT_FALSE(box.Raycast({0, 0, 7}, Vector3::forward, 100, r)) << "box behind the origin";

    ASSERT_TRUE(box.Raycast({0.5f, 0, 5}, Vector3::right, 100, r));
    EXPECT_EQ(r.distance, 0) << "starts inside";
    // With no entry point to take a normal from, the result faces back against the ray: right
    // gives left.
    EXPECT_EQ(r.normal, Vector3::left);

    // The centre is 5 away from the origin (3-4-5 triangle), so the ray enters at 5 - 1 = 4 and
    // the normal is the reversed direction.
    ColliderShape sphere = ColliderShape::Sphere({3, 4, 0}, 1);
    Vector3 dir = Vector3{3, 4, 0}.normalized();
    ASSERT_TRUE(sphere.Raycast({0, 0, 0}, dir, 100, r));
    EXPECT_NEAR(r.distance, 4, 1e-5);
    EXPECT_NEAR(r.normal.x, -0.6f, 1e-5);
    EXPECT_NEAR(r.normal.y, -0.8f, 1e-5);
}

TEST(ColliderShapeTest, SphereCastFollowsTheRoundedOutline) {
    ColliderShape box = Cube({0, 0, 10}, 2);
    CastResult r;
    // Straight at the face: the sphere touches it one radius early.
    ASSERT_TRUE(box.SphereCast({0, 0, 0}, 0.5f, Vector3::forward, 100, r));
    EXPECT_NEAR(r.distance, 8.5f, 1e-4);
    // The point lies on the box's face at z = 9, not at the sphere's centre, which stops at 8.5.
    EXPECT_NEAR(r.point.z, 9, 1e-4);
    EXPECT_NEAR(r.normal.z, -1, 1e-4);
    // Passing the edge at x = 1: a ray would miss, the sphere grazes the edge.
    ASSERT_TRUE(box.SphereCast({1.3f, 0, 0}, 0.5f, Vector3::forward, 100, r));
    // The path runs 0.3 outside the edge, so a radius of 0.5 touches it sqrt(0.25 - 0.09) = 0.4
    // before z = 9, at 8.6.
    EXPECT_NEAR(r.distance, 9 - std::sqrt(0.25f - 0.09f), 1e-4);
    EXPECT_NEAR(r.point.x, 1, 1e-4);
    // Diagonally past a corner: inside the grown box's square corner, outside its rounding.
    EXPECT_FALSE(box.SphereCast({1.4f, 1.4f, 0}, 0.5f, Vector3::forward, 100, r));
    // At 1.4 the path is 0.4 * sqrt(2), about 0.57, from the corner and misses; at 1.3 it is about
    // 0.42, within the radius.
    EXPECT_TRUE(box.SphereCast({1.3f, 1.3f, 0}, 0.5f, Vector3::forward, 100, r));

    ColliderShape ball = ColliderShape::Sphere({0, 0, 10}, 1);
    ASSERT_TRUE(ball.SphereCast({1.2f, 0, 0}, 0.5f, Vector3::forward, 100, r));
    // The same as a ray against a ball of radius 1 + 0.5: sqrt(2.25 - 1.44) = 0.9, so the distance
    // is 9.1.
    EXPECT_NEAR(r.distance, 10 - std::sqrt(1.5f * 1.5f - 1.2f * 1.2f), 1e-4);
    ASSERT_TRUE(ball.SphereCast({0, 0, 8.8f}, 0.5f, Vector3::forward, 100, r));
    EXPECT_EQ(r.distance, 0) << "starts overlapping";
}

class ColliderPlacementTest : public PhysicsTest {};

TEST_F(ColliderPlacementTest, ShapesFollowPositionRotationAndScale) {
    Entity& parent = Make("parent", {10, 0, 0});
    parent.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent.transform().SetLocalScale({2, 2, 2});
    Entity& child = Make("child", {10, 0, 0}, "Default", &parent);
    child.transform().SetLocalScale({3, 1, 1});
    auto& box = AddBox(child, {1, 1, 1}, false);
    box.SetCenter({1, 0, 0});

    // Local x runs along world -z (turned 90 degrees about y); scale 6 along it, 2 across.
    Bounds b = box.bounds();
    // Both entities stand at x = 10, so only the centre offset shifts the box: 1 times scale 6
    // along -z gives z = -6.
    EXPECT_NEAR(b.center().x, 10, 1e-4);
    EXPECT_NEAR(b.center().z, -6, 1e-4) << "the centre offset scales too";
    EXPECT_NEAR(b.size().z, 6, 1e-4);
    EXPECT_NEAR(b.size().x, 2, 1e-4);
    EXPECT_NEAR(b.size().y, 2, 1e-4);

    auto& sphere = AddSphere(child, 0.5f, false);
    // The scales are 6, 2 and 2, and a sphere cannot stretch along one axis, so 0.5 * 6 = 3.
    EXPECT_NEAR(sphere.WorldShape().radius, 3, 1e-5) << "radius times the largest scale";
}

} // namespace
