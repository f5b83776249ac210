/*
 * Builds small road meshes from centre points, up vectors and a width, then checks vertex
 * positions, texture coordinates and the way the triangles face. Each centre point gives a left
 * vertex and then a right one, so point k owns vertices 2k and 2k + 1.
 */
#include "app/frame/RoadRibbon.h"

#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

TEST(RoadRibbonTest, FollowsTheCentreLineAtItsWidthFacingUp) {
    std::vector<Vector3> centre = {{0, 0, 0}, {0, 0, 4}, {0, 0, 8}};
    std::vector<Vector3> up(3, Vector3::up);
    auto mesh = RoadRibbon::Build(centre, up, 4.0f);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->positions().size(), 6u);
    EXPECT_EQ(mesh->positions()[0], Vector3(-2, 0, 0));
    EXPECT_EQ(mesh->positions()[1], Vector3(2, 0, 0));
    EXPECT_EQ(mesh->positions()[5], Vector3(2, 0, 8));
    // V counts road widths travelled; U runs across.
    EXPECT_EQ(mesh->uvs()[4], Vector2(0.0f, 2.0f));
    // Point 2 lies 8 units along a road 4 wide, so V is 8 / 4 = 2.
    EXPECT_EQ(mesh->uvs()[5], Vector2(1.0f, 2.0f));
    ASSERT_EQ(mesh->triangleCount(), 4);
    const auto& p = mesh->positions();
    const auto& i = mesh->indices();
    for (int t = 0; t < mesh->triangleCount(); ++t) {
        // The cross product of two edges from the first corner; a triangle wound the other way
        // would give a negative y.
        Vector3 n = Vector3::Cross(p[i[t * 3 + 1]] - p[i[t * 3]], p[i[t * 3 + 2]] - p[i[t * 3]]);
        EXPECT_GT(n.y, 0.0f) << "triangle " << t;
    }
}

TEST(RoadRibbonTest, ATurnKeepsTheWidthAcrossTheDirectionOfTravel) {
    std::vector<Vector3> centre = {{0, 0, 0}, {10, 0, 0}};
    auto mesh = RoadRibbon::Build(centre, {Vector3::up, Vector3::up}, 2.0f);
    ASSERT_NE(mesh, nullptr);
    // Travelling along +X, the right-hand side is -Z.
    EXPECT_EQ(mesh->positions()[0], Vector3(0, 0, 1));
    EXPECT_EQ(mesh->positions()[1], Vector3(0, 0, -1));
}

TEST(RoadRibbonTest, TooLittleToMakeARoadGivesNone) {
    EXPECT_EQ(RoadRibbon::Build({{0, 0, 0}}, {Vector3::up}, 2.0f), nullptr);
    // Two points but one up vector: the lists must match in length.
    EXPECT_EQ(RoadRibbon::Build({{0, 0, 0}, {0, 0, 1}}, {Vector3::up}, 2.0f), nullptr);
    EXPECT_EQ(RoadRibbon::Build({{0, 0, 0}, {0, 0, 1}}, {Vector3::up, Vector3::up}, 0.0f), nullptr);
}
