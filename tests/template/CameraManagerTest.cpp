/*
 * Checks the camera's placement, aim and offset glides. The manager places the camera from its
 * target: the offset gives the direction in the target's own frame and the distance gives the
 * length, while a separate look target turns it. The tests set the targets themselves, step the
 * world and then read the camera's transform, since the follow happens during a step.
 */
#include "template/CameraManager.h"

#include "platform/WorldFixture.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

using TamberTemplate::CameraManager;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Moves its entity forward in every frame step, as the runner does.
class Mover : public Component {
public:
    void OnFrame() override { transform().Translate(step, Space::World); }
    Vector3 step{0.0f, 0.0f, 1.0f};
};

struct CameraScene : ::testing::Test, WorldTest {
    Entity* craft = nullptr;
    CameraManager* camera = nullptr;

    void SetUp() override {
        craft = &world.CreateEntity("Craft");
        Entity& cam = world.CreateEntity("Camera");
        cam.AddComponent<Camera>();
        camera = &cam.AddComponent<CameraManager>();
        // This offset has length 5 and is stretched to the distance of 10, so the camera stands at
        // (0, 6, -8) from an unturned target.
        camera->offset = {0, 3, -4};
        camera->distance = 10;
    }
};

TEST_F(CameraScene, TheCameraStandsAtTheDistanceAlongTheOffsetInTheTargetsFrame) {
    struct Case {
        float yaw;
        Vector3 expected;
    };
    camera->target = &craft->transform();
    EXPECT_EQ(CameraManager::instance.Get(), camera);
    EXPECT_EQ(camera->cam.Get(), camera->GetComponent<Camera>());
    // A yaw of 90 degrees takes the offset's -8 along Z to -8 along X. The craft stays at the
    // origin, so the expected values are world positions.
    for (Case c : {Case{0.0f, {0, 6, -8}}, Case{90.0f, {-8, 6, 0}}, Case{180.0f, {0, 6, 8}}}) {
        craft->transform().SetRotation(Quaternion::Euler(0, c.yaw, 0));
        world.Step();
        ExpectNear(camera->transform().position(), c.expected);
        EXPECT_NEAR((camera->transform().position() - craft->transform().position()).magnitude(), 10.0f,
                    1e-4f);
    }
}

TEST_F(CameraScene, TheFollowIsRigidAfterTheFramesMovement) {
    craft->AddComponent<Mover>();
    camera->target = &craft->transform();
    camera->lookTarget = &craft->transform();
    camera->lookOffset = {0, 1, 0};
    for (int frame = 1; frame <= 5; ++frame) {
        world.Step();
        const Vector3 craftAt = craft->transform().position();
        ASSERT_NEAR(craftAt.z, static_cast<float>(frame), 1e-5f);
        // No lag is allowed: in frame 3 the craft is at z = 3 and the camera must be at -5. A
        // follow that ran before the Mover would be one unit behind.
        ExpectNear(camera->transform().position(), craftAt + Vector3(0, 6, -8));
        // Looking at the point 1 above the craft.
        const Vector3 toLook = (craftAt + Vector3(0, 1, 0) - camera->transform().position()).normalized();
        ExpectNear(camera->transform().forward(), toLook);
    }
}

TEST_F(CameraScene, WithoutTargetsTheCameraNeitherMovesNorTurns) {
    camera->transform().SetPosition({1, 2, 3});
    camera->transform().SetRotation(Quaternion::Euler(10, 20, 0));
    world.StepSeconds(0.1f);
    ExpectNear(camera->transform().position(), {1, 2, 3});
    EXPECT_LT(Quaternion::Angle(camera->transform().rotation(), Quaternion::Euler(10, 20, 0)), 0.05f);

    // A look target alone turns it in place.
    craft->transform().SetPosition({1, 2, 13});
    // The craft is ten units straight ahead along Z, so the earlier pitch and yaw must give way to
    // a plain forward view.
    camera->lookTarget = &craft->transform();
    world.Step();
    ExpectNear(camera->transform().position(), {1, 2, 3});
    ExpectNear(camera->transform().forward(), {0, 0, 1});
}

TEST_F(CameraScene, ASecondGlideStartsFromWhereTheFirstHasReached) {
    camera->target = &craft->transform();
    camera->offset = {0, 0, -1};
    world.Step();
    // With true the value is added to the current offset; with false, as further down, it is the
    // goal itself.
    camera->ChangeOffset({0, 2.5f, 0}, true);
    world.StepSeconds(0.25f);
    const float reached = camera->offset.y;
    EXPECT_GT(reached, 0.0f);
    EXPECT_LT(reached, 2.5f);

    // The goal counts from the offset reached so far, so the glide ends at reached + 2.5 and not
    // at 5.
    camera->ChangeOffset({0, 2.5f, 0}, true);
    world.StepSeconds(0.25f);
    EXPECT_LT(camera->offset.y, reached + 2.5f) << "still gliding";
    world.StepSeconds(0.27f);
    EXPECT_NEAR(camera->offset.y, reached + 2.5f, 1e-5f);
    EXPECT_LT(camera->offset.y, 5.0f);
    EXPECT_FALSE(camera->posOffsetTween) << "the glide is over";

    // An absolute glide goes to the value itself; the camera keeps its distance all the while.
    camera->ChangeOffset({0, 3, -3}, false);
    world.StepSeconds(0.6f);
    ExpectNear(camera->offset, {0, 3, -3});
    // The target is at the origin, so the camera's position has the length of the distance,
    // whatever the offset's own length of about 4.24.
    EXPECT_NEAR(camera->transform().position().magnitude(), 10.0f, 1e-4f);
}

} // namespace
