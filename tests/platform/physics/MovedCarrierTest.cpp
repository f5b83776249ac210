// Colliders are looked at only when something moved or switched them: these cases check that
// every way of moving a collider still reaches the physics, through the steps' contacts and the
// casts in between.
#include "PhysicsFixture.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

namespace {

class MovedCarrierTest : public PhysicsTest {
protected:
    // A trigger wall at z = 10 and a kinematic probe body at the origin, far from it.
    void SetUp() override {
        wall_ = &AddBox(Make("wall", {0, 0, 10}, "Obstacle"), {4, 4, 1}, true);
        Listen(wall_->entity());
        probe_ = &Make("probe", {0, 0, 0});
        AddBody(*probe_);
        AddSphere(*probe_, 0.5f, false);
        Settle();
        StepPhysics();
    }
    BoxCollider* wall_ = nullptr;
    Entity* probe_ = nullptr;
};

TEST_F(MovedCarrierTest, AnAncestorsMoveReachesCollidersDeepBelowIt) {
    Entity& top = Make("top", {0, 0, 0});
    Entity& middle = Make("middle", {0, 0, 0}, "Default", &top);
    Entity& leaf = Make("leaf", {0, 0, 0}, "Obstacle", &middle);
    AddBox(leaf, {1, 1, 1}, false);
    top.transform().SetPosition({0, 0, 30});
    StepPhysics();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, Vector3::forward, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5);

    top.transform().SetPosition({0, 0, 25});
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, Vector3::forward, hit)) << "a cast right after the move";
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5);
    StepPhysics();
    middle.transform().SetLocalPosition({0, 0, 2});
    StepPhysics();
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, Vector3::forward, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-5) << "a move between two steps";
}

TEST_F(MovedCarrierTest, CarriersMovedTogetherReachEveryColliderBelowThem) {
    // A craft, its body and its model move in one frame, the parent first or the child first; a
    // collider sits on each level and one more beside the model. All stand off the probe's line.
    Entity& craft = Make("craft", {10, 0, 0});
    Entity& body = Make("body", {10, 0, 0}, "Default", &craft);
    Entity& model = Make("model", {7, 0, 0}, "Default", &body);
    Entity& side = Make("side", {13, 0, 0}, "Default", &body);
    for (Entity* e : {&craft, &body, &model, &side}) {
        AddSphere(*e, 0.5f, false);
    }
    StepPhysics();
    auto hitAt = [&](float x) {
        RaycastHit hit;
        return Physics::Raycast({x, 0, -200}, Vector3::forward, hit, 1000.0f, LayerMask::GetMask({"Default"}))
                   ? hit.point.z
                   : -1.0f; // nothing within reach
    };
    struct Case {
        const char* order;
        bool childFirst;
        float craftZ;
        float bodyZ;
        float modelZ;
    };
    for (const Case& c : {Case{"parent first", false, 30, 1, 1}, Case{"child first", true, 40, 2, 2},
                          Case{"parent first again", false, 50, 3, 0}}) {
        SCOPED_TRACE(c.order);
        if (c.childFirst) {
            model.transform().SetLocalPosition({-3, 0, c.modelZ});
            body.transform().SetLocalPosition({0, 0, c.bodyZ});
            craft.transform().SetPosition({10, 0, c.craftZ});
        } else {
            craft.transform().SetPosition({10, 0, c.craftZ});
            body.transform().SetLocalPosition({0, 0, c.bodyZ});
            model.transform().SetLocalPosition({-3, 0, c.modelZ});
        }
        StepPhysics();
        // Each sphere is the nearest along a line of its own (the body's stands behind the craft's).
        EXPECT_NEAR(hitAt(7), c.craftZ + c.bodyZ + c.modelZ - 0.5f, 1e-4f);
        EXPECT_NEAR(hitAt(13), c.craftZ + c.bodyZ - 0.5f, 1e-4f);
        EXPECT_NEAR(hitAt(10), c.craftZ - 0.5f, 1e-4f) << "the craft's own sphere is the nearest";
        craft.transform().SetPosition({10, 0, 300});
        StepPhysics();
        EXPECT_NEAR(hitAt(13), 300 + c.bodyZ - 0.5f, 1e-4f) << "all moved away together";
        craft.transform().SetPosition({10, 0, c.craftZ});
        body.transform().SetLocalPosition({0, 0, 0});
        body.transform().SetLocalPosition({0, 0, c.bodyZ});
        StepPhysics();
        EXPECT_NEAR(hitAt(13), c.craftZ + c.bodyZ - 0.5f, 1e-4f);
    }
}

TEST_F(MovedCarrierTest, ReparentedCollidersFollowTheirNewParentOnly) {
    Entity& oldParent = Make("old", {0, 0, 0});
    Entity& newParent = Make("new", {0, 0, 0});
    Entity& probeParent = Make("holder", {0, 0, 0});
    probe_->transform().SetParent(&oldParent.transform());
    StepPhysics();
    probe_->transform().SetParent(&probeParent.transform());
    probe_->transform().SetParent(&newParent.transform());
    StepPhysics();
    EXPECT_TRUE(contacts.empty());

    oldParent.transform().SetPosition({0, 0, 10});
    StepPhysics();
    EXPECT_TRUE(contacts.empty()) << "the old parent carries nothing any more";
    newParent.transform().SetPosition({0, 0, 10});
    StepPhysics();
    EXPECT_EQ(contacts, (std::vector<std::string>{"wall:probe"})) << "the new parent carries the probe";
}

TEST_F(MovedCarrierTest, AColliderPutUnderABodyWhereItStandsBelongsToIt) {
    // Both holders stand still at the wall, so only the new parent chain tells the collider it
    // now has a body: without one it cannot touch the trigger wall.
    Entity& bare = Make("bare", {0, 0, 10});
    Entity& carrier = Make("carrier", {0, 0, 10});
    AddBody(carrier);
    Entity& part = Make("part", {0, 0, 10}, "Default", &bare);
    AddSphere(part, 0.5f, false);
    StepPhysics();
    StepPhysics();
    EXPECT_TRUE(contacts.empty()) << "no body, no contact";
    part.transform().SetParent(&carrier.transform());
    StepPhysics();
    EXPECT_EQ(contacts, (std::vector<std::string>{"wall:part"}));
}

TEST_F(MovedCarrierTest, ABodyAddedAboveRestingCollidersReachesThemAll) {
    // Nothing moves: only the new body tells the colliders below it, one of them two levels down
    // past a bare part, that they can now touch the trigger wall.
    Entity& holder = Make("holder", {0, 0, 10});
    Entity& bare = Make("bare", {0, 0, 10}, "Default", &holder);
    Entity& arm = Make("arm", {0, 0, 10}, "Default", &holder);
    Entity& hand = Make("hand", {0, 0, 10}, "Default", &arm);
    Make("loose", {0, 0, 10}, "Default", &bare);
    AddSphere(holder, 0.5f, false);
    AddSphere(hand, 0.5f, false);
    StepPhysics();
    StepPhysics();
    EXPECT_TRUE(contacts.empty()) << "no body, no contact";
    AddBody(arm);
    StepPhysics();
    EXPECT_EQ(contacts, (std::vector<std::string>{"wall:hand"})) << "only the colliders below the body";
    AddBody(holder);
    StepPhysics();
    EXPECT_EQ(contacts, (std::vector<std::string>{"wall:hand", "wall:holder"}));
}

TEST_F(MovedCarrierTest, ABodyRemovedLetsGoOfEveryColliderItHeld) {
    // A body holds the colliders on its entity and below it; one of them goes before the body,
    // one is moved away in the frame the body goes (it still holds the body until it is looked
    // at again). Each must lose the body: a new body then starts its contact afresh. A sanitizer
    // or memcheck run catches a collider left pointing at the freed body.
    Entity& holder = Make("holder", {0, 0, 10});
    Entity& bare = Make("bare", {0, 0, 10});
    Entity& gone = Make("gone", {0, 0, 10}, "Default", &holder);
    Entity& moved = Make("moved", {0, 0, 10}, "Default", &holder);
    Entity& kept = Make("kept", {0, 0, 10}, "Default", &holder);
    for (Entity* e : {&holder, &gone, &moved, &kept}) {
        AddSphere(*e, 0.5f, false);
    }
    Rigidbody& body = AddBody(holder);
    StepPhysics();
    EXPECT_EQ(contacts, (std::vector<std::string>{"wall:holder", "wall:gone", "wall:moved", "wall:kept"}));
    contacts.clear();

    world.Destroy(*gone.GetComponent<SphereCollider>());
    StepPhysics();
    moved.transform().SetParent(&bare.transform());
    world.Destroy(body);
    StepPhysics();
    StepPhysics();
    EXPECT_TRUE(contacts.empty()) << "no body, no contact";

    AddBody(bare);
    AddBody(kept);
    StepPhysics();
    EXPECT_EQ(contacts, (std::vector<std::string>{"wall:kept", "wall:moved"}));
    AddBody(holder);
    StepPhysics();
    EXPECT_EQ(contacts, (std::vector<std::string>{"wall:kept", "wall:moved", "wall:holder"}));
}

TEST_F(MovedCarrierTest, SwitchingAndDestroyingAMovedCarrierIsSafe) {
    // Moved while switched off, then on again: placed where it now stands.
    wall_->SetEnabled(false);
    StepPhysics();
    probe_->transform().SetPosition({0, 0, 10});
    StepPhysics();
    EXPECT_TRUE(contacts.empty());
    wall_->SetEnabled(true);
    StepPhysics();
    EXPECT_EQ(contacts, (std::vector<std::string>{"wall:probe"}));

    // A carrier moved and destroyed in one frame, its memory freed before the next step reads
    // the moves (a sanitizer build catches a stale read).
    Entity& doomed = Make("doomed", {0, 0, 40});
    AddBox(doomed, {1, 1, 1}, true);
    StepPhysics();
    doomed.transform().SetPosition({0, 0, 41});
    world.Destroy(doomed);
    StepPhysics();
    StepPhysics();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 30}, Vector3::forward, hit, 20.0f, LayerMask::GetMask({"Default"})));
}

} // namespace
