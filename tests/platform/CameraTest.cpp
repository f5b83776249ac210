/*
 * Checks a camera's projection against hand-worked geometry on a screen 1080 pixels wide and 1920
 * high. A test places a camera in the fixture's world through MakeCamera, then compares world
 * points, viewport and screen points, rays and the clip matrix with one another. Viewport and
 * screen points carry the depth along the view in z, which is what lets a screen point be turned
 * back into a world point. The last test covers which camera Camera::main() picks.
 */
#include "platform/render/Camera.h"

#include "WorldFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Neighbouring floats near 1920 lie about 0.00012 apart, so this still leaves room for a few
// rounding steps on the largest screen coordinates.
constexpr float EPS = 1e-3f;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
    EXPECT_NEAR(actual.z, expected.z, EPS) << what;
}

class CameraTest : public ::testing::Test, public WorldTest {
protected:
    Camera& MakeCamera(Vector3 position, Quaternion rotation, const std::string& name = "Camera") {
        Entity& e = world.CreateEntity(name);
        e.transform().SetPositionAndRotation(position, rotation);
        return e.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ProjectsKnownPointsOntoTheScreen) {
    Camera& cam = MakeCamera(Vector3::zero, Quaternion::identity);
    const float tan30 = std::tan(30.0f * Mathf::Deg2Rad);
    const float aspect = 1080.0f / 1920.0f;
    struct Case {
        Vector3 world;
        Vector3 viewport;
    };
    // With a 60 degree vertical view, half the visible height at depth d is d * tan30. In the last
    // row d is 4 and y is 2 * tan30, half of that, so the viewport y is 0.5 + 0.5 / 2 = 0.75; x
    // goes the other way to 0.25.
    const Case cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f, 10}},
        {{0, 10 * tan30, 10}, {0.5f, 1.0f, 10}},
        {{0, -5 * tan30, 5}, {0.5f, 0.0f, 5}},
        {{10 * tan30 * aspect, 0, 10}, {1.0f, 0.5f, 10}},
        {{-2 * tan30 * aspect, 2 * tan30, 4}, {0.25f, 0.75f, 4}},
    };
    for (const Case& c : cases) {
        ExpectNear(cam.WorldToViewportPoint(c.world), c.viewport, "viewport");
        ExpectNear(cam.WorldToScreenPoint(c.world), {c.viewport.x * 1080, c.viewport.y * 1920, c.viewport.z},
                   "screen");
        ExpectNear(cam.ViewportToWorldPoint(c.viewport), c.world, "back to the world");
        ExpectNear(cam.ScreenToWorldPoint(cam.WorldToScreenPoint(c.world)), c.world, "screen round trip");
    }
}

TEST_F(CameraTest, PlacedAndTurnedCameraSeesWhatItLooksAt) {
    Vector3 position{3, 6, -8};
    Vector3 target{1, 0, 2};
    Camera& cam = MakeCamera(position, Quaternion::LookRotation(target - position));
    Vector3 screen = cam.WorldToScreenPoint(target);
    ExpectNear(screen, {540, 960, Vector3::Distance(position, target)});

    // Straight above the target on screen means higher in the world.
    EXPECT_GT(cam.WorldToScreenPoint(target + Vector3::up).y, 960.0f);
}

TEST_F(CameraTest, RayThroughTheScreenCentreRunsAlongTheView) {
    Camera& cam = MakeCamera({0, 5, -10}, Quaternion::Euler(20, 30, 0));
    Ray ray = cam.ScreenPointToRay(Vector2(540, 960));
    Vector3 forward = cam.transform().forward();
    ExpectNear(ray.direction, forward, "direction");
    ExpectNear(ray.origin, cam.transform().position() + forward * cam.nearClipPlane(),
               "starts on the near plane");

    // Any ray passes through the world points that project to its screen point.
    Ray corner = cam.ScreenPointToRay(Vector2(100, 1800));
    // The same pixel at depth 50 must lie on the ray, so the direction from the ray's origin to it
    // has to equal the ray's own.
    Vector3 far = cam.ScreenToWorldPoint({100, 1800, 50});
    Vector3 toFar = (far - corner.origin).normalized();
    ExpectNear(toFar, corner.direction, "corner ray");
    EXPECT_NEAR(corner.direction.magnitude(), 1.0f, 1e-5f);
}

TEST_F(CameraTest, DrawingMatricesAgreeWithTheProjection) {
    Camera& cam = MakeCamera({2, 3, -6}, Quaternion::Euler(10, -15, 0));
    // The view matrix stands on the right because it applies first: world to camera, then camera
    // to clip.
    Matrix4x4 clip = cam.ProjectionMatrix() * cam.ViewMatrix();
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 2, 5), Vector3(-3, 1, 10)}) {
        Vector3 ndc = clip.MultiplyPoint(p);
        Vector3 viewport = cam.WorldToViewportPoint(p);
        EXPECT_NEAR((ndc.x + 1) * 0.5f, viewport.x, EPS);
        EXPECT_NEAR((ndc.y + 1) * 0.5f, viewport.y, EPS);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
    EXPECT_NEAR(
        clip.MultiplyPoint(cam.transform().position() + cam.transform().forward() * cam.nearClipPlane()).z,
        -1.0f, EPS);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirst) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& first = MakeCamera(Vector3::zero, Quaternion::identity, "first");
    Camera& tagged = MakeCamera(Vector3::zero, Quaternion::identity, "tagged");
    EXPECT_EQ(Camera::main(), &first);
    tagged.entity().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &tagged);
    // A tagged camera counts only while its entity is active; the choice then falls back to the
    // first.
    tagged.entity().SetActive(false);
    EXPECT_EQ(Camera::main(), &first);
}

} // namespace
