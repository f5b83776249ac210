/*
 * Checks which overlapping colliders are reported to trigger listeners, when, and in what order.
 * The fixture's listeners write lines such as "wall:craft" into a shared journal, the hearing
 * entity first and the one it touched second. A contact is raised when an overlap begins, so the
 * tests place things, run a physics step and look at the journal. Listeners hear nothing before
 * they have started, which is why the tests settle the world first, except the last one, which
 * checks that rule.
 */
#include "PhysicsFixture.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

namespace {

using Journal = std::vector<std::string>;

class TriggerContactTest : public PhysicsTest {};

TEST_F(TriggerContactTest, StartsOnceWhileOverlappingAndAgainAfterLeaving) {
    Entity& wall = Make("wall", {0, 0, 10}, "PlayerDetector");
    AddBox(wall, {4, 4, 1}, true);
    Listen(wall);
    Entity& craft = Make("craft", {0, 0, 0}, "Player");
    AddBox(craft, {1, 1, 1}, false);
    AddBody(craft);
    Listen(craft);
    Settle();

    StepPhysics();
    EXPECT_TRUE(contacts.empty());

    // The wall spans z 9.5 to 10.5; centred at 9.5, the craft covers 9 to 10 and overlaps it.
    craft.transform().SetPosition({0, 0, 9.5f});
    StepPhysics();
    EXPECT_EQ(contacts, (Journal{"wall:craft", "craft:wall"}));
    for (int i = 0; i < 3; ++i) {
        craft.transform().Translate({0.1f, 0, 0});
        StepPhysics();
    }
    EXPECT_EQ(contacts.size(), 2u) << "no second contact while still overlapping";

    craft.transform().SetPosition({0, 0, 12});
    // This step is needed: it sees the pair apart, the craft beginning at 11.5 and the wall ending
    // at 10.5. Without it the return would count as the same overlap.
    StepPhysics();
    craft.transform().SetPosition({0, 0, 10});
    StepPhysics();
    EXPECT_EQ(contacts, (Journal{"wall:craft", "craft:wall", "wall:craft", "craft:wall"}));
}

TEST_F(TriggerContactTest, BothSidesAndTheBodysEntityHearWithTheRightOther) {
    Entity& craft = Make("craft", {0, 0, 0});
    AddBody(craft);
    Listen(craft);
    Entity& stack = Make("stack", {0, 0, 0}, "Player", &craft);
    AddBox(stack, {1, 1, 1}, false);
    Listen(stack);
    // A second listener on the same entity: if it heard the contact, "stack:door" would appear
    // twice.
    auto& muted = Listen(stack);
    muted.SetEnabled(false);
    Entity& door = Make("door", {0, 0, 5}, "Door");
    AddBox(door, {3, 3, 0.2f}, true);
    Listen(door);
    Settle();

    // The stack now covers z 4.2 to 5.2 and with it the door's 4.9 to 5.1. The craft has no
    // collider and hears through its body, while the door is told of the stack, whose collider it
    // met.
    craft.transform().SetPosition({0, 0, 4.7f});
    StepPhysics();
    EXPECT_EQ(contacts, (Journal{"door:stack", "stack:door", "craft:door"}))
        << "the trigger's side first, a disabled listener hears nothing";
}

TEST_F(TriggerContactTest, SwitchedOffColliderKeepsNoRecord) {
    Entity& wall = Make("wall", {0, 0, 0}, "PlayerDetector");
    auto& wallCollider = AddBox(wall, {2, 2, 2}, true);
    Listen(wall);
    Entity& craft = Make("craft", {0, 0, 0}, "Player");
    AddBox(craft, {1, 1, 1}, false);
    AddBody(craft);
    wallCollider.SetEnabled(false);
    Settle();

    StepPhysics();
    StepPhysics();
    EXPECT_TRUE(contacts.empty()) << "a disabled collider gives no contact";

    wallCollider.SetEnabled(true);
    StepPhysics();
    EXPECT_EQ(contacts, Journal{"wall:craft"});

    wallCollider.SetEnabled(false);
    // The step while disabled has to drop the pair; if it stayed on record, switching back on
    // would look like the same overlap going on.
    StepPhysics();
    wallCollider.SetEnabled(true);
    StepPhysics();
    EXPECT_EQ(contacts, (Journal{"wall:craft", "wall:craft"})) << "back on while overlapping: a new contact";
}

TEST_F(TriggerContactTest, PooledBulletRelaunchedInsideAWallHitsItAgain) {
    Entity& wall = Make("wall", {0, 0, 0}, "PlayerDetector");
    AddBox(wall, {4, 4, 1}, true);
    Listen(wall);
    Entity& bullet = Make("bullet", {0, 0, 0}, "Bullet");
    AddSphere(bullet, 0.1f, true);
    AddBody(bullet, false).useGravity = false;
    Settle();

    StepPhysics();
    EXPECT_EQ(contacts, Journal{"wall:bullet"});

    // Put away and relaunched at the same spot between two steps.
    bullet.SetActive(false);
    bullet.SetActive(true);
    // No step has seen the bullet inactive, so comparing the overlaps of two steps would miss the
    // relaunch; switching off must itself end the contact.
    StepPhysics();
    EXPECT_EQ(contacts, (Journal{"wall:bullet", "wall:bullet"}));
}

TEST_F(TriggerContactTest, DestroyedColliderStopsTouching) {
    Entity& wall = Make("wall", {0, 0, 0}, "PlayerDetector");
    AddBox(wall, {4, 4, 4}, true);
    Listen(wall);
    Entity& first = Make("first", {0, 0, 0}, "Player");
    AddBox(first, {1, 1, 1}, false);
    AddBody(first);
    Settle();
    StepPhysics();
    world.Destroy(first);
    StepPhysics();
    StepPhysics();
    // Same place and size as the destroyed player, yet it must count as a new contact and not
    // inherit the old pair.
    Entity& second = Make("second", {0, 0, 0}, "Player");
    AddBox(second, {1, 1, 1}, false);
    AddBody(second);
    StepPhysics();
    EXPECT_EQ(contacts, (Journal{"wall:first", "wall:second"}));
}

TEST_F(TriggerContactTest, DynamicBodyMovesBeforeContactsAreFound) {
    Entity& wall = Make("wall", {0, 0, 1}, "PlayerDetector");
    AddBox(wall, {4, 4, 1}, true); // front face at z = 0.5
    Listen(wall);
    Entity& bullet = Make("bullet", {0, 0, 0}, "Bullet");
    AddSphere(bullet, 0.15f, true);
    auto& body = AddBody(bullet, false);
    body.useGravity = false;
    body.velocity = {0, 0, 10};
    Settle();

    StepPhysics(); // centre at 0.2, front at 0.35
    EXPECT_TRUE(contacts.empty());
    StepPhysics(); // centre at 0.4, front at 0.55
    // Contacts found before the move would still see the front at 0.35 in this step and report
    // nothing.
    EXPECT_EQ(contacts, Journal{"wall:bullet"});
}

// One row of the pair table: two unit boxes at the same spot, and whether A is to hear of B.
struct PairCase {
    const char* name;
    const char* layerA;
    bool triggerA;
    int bodyA; // 0 none, 1 on the collider's entity, 2 on its parent
    const char* layerB;
    bool triggerB;
    int bodyB;
    bool contact;
};

TEST_F(TriggerContactTest, PairRules) {
    // Three things decide: at least one side is a trigger, at least one has a body on itself or an
    // ancestor, and the layers meet. Each row without a contact breaks one of these.
    const PairCase cases[] = {
        {"trigger meets a body", "PlayerDetector", true, 0, "Player", false, 1, true},
        {"body on an ancestor counts", "PlayerDetector", true, 0, "Player", false, 2, true},
        {"two triggers with a body", "Trigger", true, 0, "Player", true, 1, true},
        {"neither a trigger", "PlayerDetector", false, 0, "Player", false, 1, false},
        {"no body on either side", "PlayerDetector", true, 0, "Player", false, 0, false},
        {"layers that do not meet", "Door", true, 0, "Bullet", true, 1, false},
        {"bullet meets a wall", "PlayerDetector", true, 0, "Bullet", true, 1, true},
        {"bullet meets an obstacle", "Obstacle", true, 1, "Bullet", true, 1, true},
        {"debris meets nothing", "PlayerDetector", true, 0, "Debris", false, 1, false},
        {"default meets default", "Default", true, 0, "Default", false, 1, true},
    };
    std::vector<Entity*> firsts;
    float x = 0;
    for (const PairCase& c : cases) {
        // Takes x by reference, so both halves of a row land at the row's current place. The
        // holder has no collider; it is there to carry the body in the ancestor row.
        auto place = [&](const std::string& name, const char* layer, bool trigger, int body) -> Entity& {
            Entity& holder = Make(name + "-holder", {x, 0, 0});
            Entity& e = Make(name, {x, 0, 0}, layer, &holder);
            AddBox(e, {1, 1, 1}, trigger);
            if (body == 1) {
                AddBody(e);
            } else if (body == 2) {
                AddBody(holder);
            }
            Listen(e);
            return e;
        };
        place(std::string(c.name) + "/A", c.layerA, c.triggerA, c.bodyA);
        place(std::string(c.name) + "/B", c.layerB, c.triggerB, c.bodyB);
        // Unit boxes 100 apart cannot touch across rows.
        x += 100;
    }
    Settle();
    StepPhysics();
    for (const PairCase& c : cases) {
        // For the first row this is "trigger meets a body/A:trigger meets a body/B"; what B hears
        // is not checked.
        std::string heard = std::string(c.name) + "/A:" + c.name + "/B";
        bool found = std::find(contacts.begin(), contacts.end(), heard) != contacts.end();
        EXPECT_EQ(found, c.contact) << c.name;
    }
}

TEST_F(TriggerContactTest, ALayerOutOfRangeMeetsNothing) {
    Entity& wall = Make("wall", {0, 0, 0});
    AddBox(wall, {2, 2, 2}, true);
    Listen(wall);
    Entity& odd = Make("odd", {0, 0, 0});
    // The boxes overlap, both are triggers and one has a body, which leaves the layer as the
    // reason for the silence.
    odd.SetLayer(40);
    AddBox(odd, {3, 3, 3}, true); // larger, so a cast would meet it first
    AddBody(odd);
    Settle();
    StepPhysics();
    EXPECT_TRUE(contacts.empty());
    RaycastHit hit;
    // From z = -5 the ray would reach the odd box at -1.5 before the wall at -1. Hitting the wall
    // shows that even the full mask leaves the out-of-range layer out.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, Vector3::forward, hit, 10, LayerMask::EVERYTHING));
    EXPECT_EQ(hit.entity.Get(), &wall);
}

TEST_F(TriggerContactTest, CollidersOfOneBodyNeverTouchEachOther) {
    Entity& craft = Make("craft", {0, 0, 0});
    AddBody(craft, false).useGravity = false;
    Entity& stack = Make("stack", {0, 0, 0}, "Player", &craft);
    AddBox(stack, {1, 1, 1}, true);
    Listen(stack);
    // The pair table has the Player and Trigger layers meeting, so it is the shared body on the
    // craft that keeps these two boxes silent.
    Entity& sensor = Make("sensor", {0, 0, 0}, "Trigger", &craft);
    AddBox(sensor, {1, 1, 1}, true);
    Listen(sensor);
    Settle();
    StepPhysics();
    EXPECT_TRUE(contacts.empty());
}

// Switches the other side off at its first contact, as a drone stack swapped out by an
// obstacle or a bullet put away by a wall.
class SwitchOther : public Component {
public:
    // Used without a check at the first contact, so it has to be set before a physics step runs.
    Journal* journal = nullptr;
    void OnTriggerContact(Collider& other) override {
        journal->push_back(name() + ":" + other.name());
        other.entity().SetActive(false);
    }
};

TEST_F(TriggerContactTest, NewContactsComeInTreeOrderAndEachIsCheckedAgain) {
    Entity& course = Make("course", {0, 0, 0});
    for (const char* name : {"a", "b", "c"}) {
        // The gates overlap one another, but none has a body, so it takes the craft to set them
        // off.
        Entity& gate = Make(name, {0, 0, 0}, "Trigger", &course);
        AddBox(gate, {2, 2, 2}, true);
        Listen(gate);
    }
    // Makes tree order differ from creation order, so the expected c, a, b can come from the tree
    // alone.
    world.Find("course/c")->transform().SetAsFirstSibling();
    Entity& craft = Make("craft", {0, 0, 20}, "Player");
    AddBox(craft, {1, 1, 1}, false);
    AddBody(craft);
    Settle();
    craft.transform().SetPosition({0, 0, 0});
    StepPhysics();
    EXPECT_EQ(contacts, (Journal{"c:craft", "a:craft", "b:craft"}));

    contacts.clear();
    for (const char* name : {"second", "first"}) {
        // Side by side, apart from each other, both touching the stack.
        Entity& obstacle = Make(name, {name[0] == 'f' ? 49.0f : 51.0f, 0, 0}, "Obstacle");
        // The obstacles cover x 48.25 to 49.75 and 50.25 to 51.75; a unit stack at 50 covers 49.5
        // to 50.5 and overlaps either by 0.25.
        AddBox(obstacle, {1.5f, 2, 2}, true);
        AddBody(obstacle);
        obstacle.AddComponent<SwitchOther>().journal = &contacts;
    }
    world.Find("first")->transform().SetAsFirstSibling();
    Entity& stack = Make("stack", {50, 0, 30}, "Player");
    AddBox(stack, {1, 1, 1}, false);
    AddBody(stack);
    Settle();
    stack.transform().SetPosition({50, 0, 0});
    // Both overlaps begin in this step. The first listener switches the stack off while contacts
    // are still being delivered, so the second pair has to be checked again just before its call.
    StepPhysics();
    EXPECT_EQ(contacts, Journal{"first:stack"})
        << "the stack switched off by its first obstacle meets no second";
}

TEST_F(TriggerContactTest, NothingReachesAComponentBeforeItsStart) {
    Entity& wall = Make("wall", {0, 0, 0}, "PlayerDetector");
    AddBox(wall, {2, 2, 2}, true);
    Listen(wall);
    Entity& craft = Make("craft", {0, 0, 0}, "Player");
    AddBox(craft, {1, 1, 1}, false);
    AddBody(craft);
    StepPhysics(); // the physics step runs before this frame's OnStart calls
    EXPECT_TRUE(contacts.empty());
    // The first step put the overlap on record though nobody could hear it, so the contact is lost
    // and not delivered late.
    StepPhysics();
    EXPECT_TRUE(contacts.empty()) << "the overlap was already there";
}

} // namespace
