/*
 * Checks how a rigid body moves its entity: integration of velocity and gravity, drag, and whether
 * the body or the transform decides the position as the body turns kinematic or dynamic. The tests
 * build entities through the physics fixture, let them settle, then run fixed steps and compare
 * world positions. A step lasts 0.02 s, so a body at 10 units per second is expected 0.2 further
 * on after one step.
 */
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

namespace {

class RigidbodyTest : public PhysicsTest {
protected:
    // A dynamic body without gravity at `velocity`, one step on its way.
    Rigidbody& Launch(Entity& e, Vector3 velocity) {
        // The second argument makes a body kinematic; false gives a dynamic one. At a speed of 10,
        // callers get it back already 0.2 along its way.
        auto& body = AddBody(e, false);
        body.useGravity = false;
        body.velocity = velocity;
        Settle();
        StepPhysics();
        return body;
    }
};

// Compares axis by axis, so a failure shows which axis is off; a tolerance of 0 asks for exact
// equality.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(RigidbodyTest, KnockedLooseBodyFollowsTheArc) {
    Entity& cell = Make("cell", {1, 2, 3});
    auto& body = AddBody(cell, true);
    Settle();
    for (int i = 0; i < 5; ++i) {
        StepPhysics();
    }
    ExpectNear(cell.transform().position(), {1, 2, 3}, 0, "kinematic: stays where its transform puts it");

    body.isKinematic = false;
    const Vector3 push{2, 5, 1};
    // The expected path starts from the push alone, so gravity must not have built up speed during
    // the five kinematic steps.
    body.AddVelocityChange(push);
    const Vector3 g{0, -9.81f, 0};
    const float dt = STEP;
    for (int n = 1; n <= 50; ++n) {
        StepPhysics();
        // Each step adds gravity to the velocity, then moves by the new velocity.
        Vector3 stepped = Vector3{1, 2, 3} + push * (dt * n) + g * (dt * dt * n * (n + 1) / 2.0f);
        // Gravity's share is dt * dt times 1 + 2 + ... + n. At n = 50 that is 0.0004 * 1275 = 0.51
        // of g, against 0.5 for the exact parabola, which is the gap the wider tolerance below
        // allows.
        ExpectNear(cell.transform().position(), stepped, 1e-3f, "step " + std::to_string(n));
    }
    // Within half a step's worth of gravity of the true parabola after one second.
    Vector3 parabola = Vector3{1, 2, 3} + push + g * 0.5f;
    ExpectNear(cell.transform().position(), parabola, 0.5f * 9.81f * dt + 1e-3f, "the parabola");
    ExpectNear(body.velocity, push + g, 1e-3f, "velocity after one second");
}

TEST_F(RigidbodyTest, GravityOffAndDrag) {
    Entity& bullet = Make("bullet", {0, 0, 0});
    auto& straight = AddBody(bullet, false);
    straight.useGravity = false;
    straight.velocity = {0, 0, 10};
    Entity& feather = Make("feather", {0, 0, 0});
    auto& slowed = AddBody(feather, false);
    slowed.useGravity = false;
    slowed.drag = 5;
    slowed.velocity = {10, 0, 0};
    Settle();
    for (int i = 0; i < 50; ++i) {
        StepPhysics();
    }
    ExpectNear(bullet.transform().position(), {0, 0, 10}, 1e-3f, "flies straight at its speed");
    // Each step divides the velocity by 1 + drag * dt, here 1.1, which leaves about 0.085 of the
    // 10 after 50 steps.
    float factor = std::pow(1.0f / (1.0f + 5 * STEP), 50.0f);
    EXPECT_NEAR(slowed.velocity.x, 10 * factor, 1e-3f);
}

TEST_F(RigidbodyTest, AncestorsNoLongerCarryADynamicBody) {
    Entity& drone = Make("drone", {0, 0, 0});
    Entity& propeller = Make("propeller", {0, 1, 0}, "Default", &drone);
    auto& body = AddBody(propeller, true);
    body.useGravity = false;
    Settle();
    drone.transform().SetPosition({0, 0, 5});
    StepPhysics();
    ExpectNear(propeller.transform().position(), {0, 1, 5}, 1e-5f, "kinematic: carried along");

    body.isKinematic = false;
    StepPhysics();
    // Carried along as a child, the propeller would end up at z = 10; a dynamic body has to hold
    // its world position and rotation against the parent's move.
    drone.transform().SetPosition({0, 0, 10});
    drone.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    world.Step(0.0f); // a frame without a physics step still ends with the body put back
    ExpectNear(propeller.transform().position(), {0, 1, 5}, 1e-4f, "after the frame");
    EXPECT_NEAR(Quaternion::Angle(propeller.transform().rotation(), Quaternion::identity), 0, 1e-2f);
    drone.transform().SetPosition({0, 0, 20});
    StepPhysics();
    ExpectNear(propeller.transform().position(), {0, 1, 5}, 1e-4f, "after a step");
    EXPECT_TRUE(propeller.transform().IsChildOf(drone.transform())) << "still a child";

    // A write to the body's own transform, unlike movement inherited from the parent, becomes the
    // body's new place. Its velocity is zero, so the step adds nothing.
    propeller.transform().SetPosition({3, 3, 3});
    StepPhysics();
    ExpectNear(propeller.transform().position(), {3, 3, 3}, 1e-4f, "placing the body itself still moves it");
}

TEST_F(RigidbodyTest, InactiveBodiesWaitAndRestartFromTheirTransform) {
    Entity& bullet = Make("bullet", {0, 0, 0});
    Launch(bullet, {0, 0, 10});
    bullet.SetActive(false);
    StepPhysics();
    StepPhysics();
    ExpectNear(bullet.transform().position(), {0, 0, 0.2f}, 1e-5f, "not moved while inactive");
    // The body must take up this new place and not resume from the old one, yet keep its velocity:
    // the first step adds 10 * 0.02 = 0.2.
    bullet.transform().SetPosition({5, 0, 0});
    bullet.SetActive(true);
    StepPhysics();
    ExpectNear(bullet.transform().position(), {5, 0, 0.2f}, 1e-5f, "relaunched from where it was put");
}

TEST_F(RigidbodyTest, TheKinematicSwitchStopsAndRestartsABody) {
    Entity& bullet = Make("bullet", {0, 0, 0});
    auto& body = Launch(bullet, {0, 0, 10});
    ExpectNear(bullet.transform().position(), {0, 0, 0.2f}, 1e-5f, "dynamic: flies");

    body.isKinematic = true;
    StepPhysics();
    bullet.transform().SetPosition({1, 0, 0});
    StepPhysics();
    // A frame without a physics step must not write an old dynamic position over the transform
    // either.
    world.Step(0.0f);
    ExpectNear(bullet.transform().position(), {1, 0, 0}, 0, "kinematic: stays where its transform puts it");

    body.isKinematic = false;
    // The velocity outlasts the kinematic spell, so one step gives 0.2 again without a new launch.
    StepPhysics();
    ExpectNear(bullet.transform().position(), {1, 0, 0.2f}, 1e-5f, "dynamic again: from where it was put");

    // Switched off and on again between two steps, it never stopped.
    body.isKinematic = true;
    body.isKinematic = false;
    StepPhysics();
    ExpectNear(bullet.transform().position(), {1, 0, 0.4f}, 1e-5f, "flipped twice");

    // A copy takes the switch as it stands, and either can flip it alone.
    body.isKinematic = true;
    Entity* copy = world.Instantiate(bullet);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<Rigidbody>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->isKinematic);
    copied->isKinematic = false;
    StepPhysics();
    // The copy starts at the bullet's z = 0.4 with the same velocity, hence 0.6.
    ExpectNear(copy->transform().position(), {1, 0, 0.6f}, 1e-5f, "the copy flies");
    ExpectNear(bullet.transform().position(), {1, 0, 0.4f}, 1e-5f, "the original stays");

    // A body made dynamic after another left keeps flying in the slot it took.
    world.Destroy(*copy);
    world.Step(0.0f);
    Entity& other = Make("other", {0, 5, 0});
    auto& otherBody = AddBody(other, true);
    otherBody.useGravity = false;
    otherBody.velocity = {0, 0, -10};
    Settle();
    otherBody.isKinematic = false;
    // Both bodies turn dynamic between the same two steps, the later one first and with opposite
    // velocities, so mixed-up state would show in the positions.
    body.isKinematic = false;
    StepPhysics();
    ExpectNear(other.transform().position(), {0, 5, -0.2f}, 1e-5f, "the newcomer flies");
    ExpectNear(bullet.transform().position(), {1, 0, 0.6f}, 1e-5f, "the original flies again");
}

} // namespace
