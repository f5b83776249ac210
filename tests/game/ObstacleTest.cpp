/*
 * Moves an obstacle onto parts of a craft and checks that it destroys the stack it touches, once
 * per contact. The fixture builds a craft with two stacks and a bare hull part, 3 units apart
 * along z, and parks the obstacle at z 50, out of reach. Each NotingStack adds its name to the
 * fixture's `calls` through the `destroyed` pointer, so the tests compare a list of names in
 * order.
 */
#include "game/Obstacle.h"

#include "CourseFixture.h"
#include "game/BaseStack.h"

#include <string>
#include <vector>

namespace {

// Points at the `calls` of the fixture in use. It is set before any stack is added and cleared in
// the destructor; a DestroyStack call outside that time would dereference null.
std::vector<std::string>* destroyed = nullptr;

// A stack that notes every DestroyStack call it gets, then does what every stack does.
class NotingStack : public BaseStack {
public:
    void DestroyStack() override {
        destroyed->push_back(name());
        BaseStack::DestroyStack();
    }
};

class ObstacleStackTest : public CourseTest {
protected:
    ObstacleStackTest() {
        destroyed = &calls;
        Entity& craft = world.CreateEntity("Craft");
        craft.AddComponent<Rigidbody>().isKinematic = true;
        AddStack(craft, "drone", {0, 0, 0});
        AddStack(craft, "weapon", {0, 0, 3});
        Entity& plain = world.CreateEntity("Hull", &craft);
        plain.transform().SetLocalPosition({0, 0, -3});
        plain.AddComponent<BoxCollider>();

        obstacle = &world.CreateEntity("Obstacle");
        obstacle->transform().SetPosition({0, 0, 50});
        obstacle->AddComponent<Rigidbody>().isKinematic = true;
        obstacle->AddComponent<BoxCollider>().isTrigger = true;
        obstacle->AddComponent<Obstacle>();
        Settle();
    }
    ~ObstacleStackTest() override { destroyed = nullptr; }

    void AddStack(Entity& craft, const std::string& name, Vector3 at) {
        Entity& stack = world.CreateEntity(name, &craft);
        stack.transform().SetLocalPosition(at);
        stack.AddComponent<BoxCollider>();
        stack.AddComponent<NotingStack>();
    }
    void MoveObstacleTo(Vector3 at) {
        obstacle->transform().SetPosition(at);
        StepPhysics();
    }

    Entity* obstacle = nullptr;
    std::vector<std::string> calls;
};

TEST_F(ObstacleStackTest, DestroysOnlyTheStackThatTouchesItOncePerContact) {
    MoveObstacleTo({0, 0, 3});
    EXPECT_EQ(calls, std::vector<std::string>{"weapon"});
    // The obstacle stays where it is, so these steps continue one contact and must add no call.
    for (int i = 0; i < 5; ++i) {
        StepPhysics();
    }
    EXPECT_EQ(calls.size(), 1u) << "still touching is no new contact";

    MoveObstacleTo({0, 0, -3});
    EXPECT_EQ(calls.size(), 1u) << "a collider without a stack is ignored";

    MoveObstacleTo({0, 0, 0});
    // Leaving and coming back makes a new contact, so "weapon" appears a second time.
    MoveObstacleTo({0, 0, 50});
    MoveObstacleTo({0, 0, 3});
    EXPECT_EQ(calls, (std::vector<std::string>{"weapon", "drone", "weapon"}))
        << "the obstacle keeps reacting";
}

} // namespace
