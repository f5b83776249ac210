/*
 * Checks that a level's spline path is turned into a road mesh of the right width and course, and
 * that the mesh is rebuilt only when the path changes. The fixture links a three-point path to a
 * level, and its one source serves every Collect of a test, so a ribbon built by one call can be
 * kept for the next. The tests change the world between calls, then measure the mesh at its first
 * and last pair of vertices.
 */
#include "app/frame/SplineRoadSource.h"

#include "app/frame/GameWorldOptions.h"
#include "game/PlayerController.h"
#include "platform/render/Mesh.h"
#include "template/LevelContainer.h"

#include <gtest/gtest.h>

namespace {

struct SplineRoadSourceTest : testing::Test {
    SplineRoadSourceTest() {
        Entity& level = world.CreateEntity("Level");
        Entity& pathEntity = world.CreateEntity("Path", &level);
        path = &pathEntity.AddComponent<SplinePath>();
        path->points = {{{0, 0, 0}, {}}, {{0, 0, 10}, {}}, {{4, 0, 20}, {}}};
        level.AddComponent<LevelContainer>().splineC = path;
    }

    std::vector<RoadSurface> Collect() {
        std::vector<RoadSurface> out;
        source.Collect(world, out);
        return out;
    }

    World world{DesktopWorldOptions()};
    SplinePath* path = nullptr;
    SplineRoadSource source;
};

float WidthAtStart(const Mesh& mesh) {
    return Vector3::Distance(mesh.positions()[0], mesh.positions()[1]);
}

Vector3 CentreAtEnd(const Mesh& mesh) {
    const auto& p = mesh.positions();
    return (p[p.size() - 2] + p[p.size() - 1]) * 0.5f;
}

} // namespace

TEST_F(SplineRoadSourceTest, TheLevelsPathBecomesARoadAsWideAsTheCraftSteers) {
    std::vector<RoadSurface> roads = Collect();
    ASSERT_EQ(roads.size(), 1u);
    EXPECT_NEAR(WidthAtStart(*roads[0].mesh), SplineRoadSource::DEFAULT_WIDTH, 1e-4f);
    // Sampled about every unit along the path, following it to its end.
    EXPECT_GT(roads[0].mesh->positions().size(), 2u * 20u);
    EXPECT_LT(Vector3::Distance(CentreAtEnd(*roads[0].mesh), {4, 0, 20}), 1e-3f);

    // The clamp holds for each side of the centre line, so 3 gives a road 6 wide plus the margin.
    world.CreateEntity("Craft").AddComponent<PlayerController>().roadClamp = 3.0f;
    roads = Collect();
    EXPECT_NEAR(WidthAtStart(*roads[0].mesh), 6.0f + SplineRoadSource::CRAFT_MARGIN, 1e-4f);
}

TEST_F(SplineRoadSourceTest, TheRibbonIsKeptUntilThePathChanges) {
    Collect();
    Collect();
    EXPECT_EQ(source.ribbonsBuilt(), 1);
    path->points.push_back({{4, 0, 30}, {}});
    std::vector<RoadSurface> roads = Collect();
    EXPECT_EQ(source.ribbonsBuilt(), 2);
    EXPECT_LT(Vector3::Distance(CentreAtEnd(*roads[0].mesh), {4, 0, 30}), 1e-3f);
    // The points stay as they were, but moving the path's entity must also cause a rebuild: the
    // end at z 30 is now at 130 in the mesh itself.
    path->transform().SetPosition({0, 0, 100});
    roads = Collect();
    EXPECT_EQ(source.ribbonsBuilt(), 3);
    EXPECT_LT(Vector3::Distance(CentreAtEnd(*roads[0].mesh), {4, 0, 130}), 1e-3f);
}

TEST_F(SplineRoadSourceTest, AHiddenLevelHasNoRoad) {
    world.Find("Level")->SetActive(false);
    EXPECT_TRUE(Collect().empty());
}
