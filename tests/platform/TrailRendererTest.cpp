/*
 * Moves an entity with a trail through world steps and reads back the points laid behind it. Age,
 * distance moved, Clear and whether the world is drawn decide which points remain.
 */
#include "platform/render/TrailRenderer.h"

#include "WorldFixture.h"

#include <gtest/gtest.h>

namespace {

class TrailRendererTest : public ::testing::Test, public WorldTest {};

TEST_F(TrailRendererTest, LaysPointsBehindAndForgetsOldOnes) {
    Entity& bullet = world.CreateEntity("bullet");
    TrailRenderer& trail = bullet.AddComponent<TrailRenderer>();
    trail.SetTime(0.1f);
    for (int frame = 1; frame <= 30; ++frame) {
        bullet.transform().SetPosition({0.5f * frame, 0, 0});
        world.Step();
    }
    ASSERT_FALSE(trail.points().empty());
    EXPECT_EQ(trail.points().back().position, Vector3(15, 0, 0)) << "the newest point is where the bullet is";
    EXPECT_LE(trail.AgeOf(trail.points().front()), 0.1f + 1e-4f) << "older points are gone";
    // Either count passes, so a point whose age is right at the limit may be kept or dropped.
    EXPECT_GE(trail.points().size(), 6u);
    EXPECT_LE(trail.points().size(), 7u);

    // A move of 0.05, against the 0.5 per frame above, is too short to lay a point.
    bullet.transform().SetPosition({15.05f, 0, 0});
    world.Step();
    EXPECT_EQ(trail.points().back().position, Vector3(15, 0, 0))
        << "closer than minVertexDistance: no new point";

    trail.Clear();
    EXPECT_TRUE(trail.points().empty());
    bullet.transform().SetPosition({-40, 0, 0});
    world.Step();
    ASSERT_EQ(trail.points().size(), 1u) << "relaunched elsewhere, no streak back to the old place";
    EXPECT_EQ(trail.points()[0].position, Vector3(-40, 0, 0));
}

TEST_F(TrailRendererTest, LaysNoPointsWhileNothingDrawsTheWorld) {
    Entity& bullet = world.CreateEntity("bullet");
    TrailRenderer& trail = bullet.AddComponent<TrailRenderer>();
    trail.SetTime(0.1f);
    // Each step of 0.5 is long enough to lay a point when the world is drawn.
    auto fly = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            bullet.transform().Translate({0.5f, 0, 0});
            world.Step();
        }
    };
    fly(3);
    EXPECT_EQ(trail.points().size(), 3u);
    world.SetDrawn(false);
    fly(30);
    EXPECT_EQ(trail.points().size(), 3u) << "the ribbon rests where nobody sees it";
    world.SetDrawn(true);
    fly(1);
    ASSERT_EQ(trail.points().size(), 1u) << "drawn again: the rested points have aged out";
    // 3 + 30 + 1 steps of 0.5 end at x = 17; the entity kept moving while undrawn.
    EXPECT_EQ(trail.points()[0].position, Vector3(17, 0, 0));
}

} // namespace
