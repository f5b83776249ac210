/*
 * Pins down the order of component hooks when one activation walk starts another. Switcher writes
 * its hooks to the vector that journal points at, then may switch a second entity from inside the
 * hook. The nested walk must run to its end at that point, and the outer walk must then carry on
 * with its remaining siblings. The test checks this for first creation and for a later
 * reactivation.
 */
#include "WorldFixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string>* journal = nullptr;

// Switches another entity on or off from inside its own creation or activation, which nests an
// activation walk inside the walk that is calling it.
class Switcher : public Component {
public:
    Entity* other = nullptr;
    bool otherState = true;

    void OnCreate() override { Act("create"); }
    void OnActivated() override { Act("activated"); }
    void OnDeactivated() override { journal->push_back(name() + ".deactivated"); }

private:
    // Records the hook before switching the other entity, so the journal shows the caller ahead of
    // what it set off. With no other entity it records and does nothing more.
    void Act(const char* hook) {
        journal->push_back(name() + "." + hook);
        if (other != nullptr) {
            other->SetActive(otherState);
        }
    }
};

TEST(NestedActivation, AWalkThatSwitchesOthersOnStillReachesAllOfItsOwnEntities) {
    World world(TestWorldOptions());
    std::vector<std::string> calls;
    journal = &calls;
    Entity& root = world.CreateEntity("root");
    // The root is off while components are added, which holds back their creation until the whole
    // tree is switched on in one walk.
    root.SetActive(false);
    Entity& a = world.CreateEntity("a", &root);
    Entity& b = world.CreateEntity("b", &root);
    Entity& c = world.CreateEntity("c", &root);
    Entity& side = world.CreateEntity("side");
    side.SetActive(false);
    Entity& sideChild = world.CreateEntity("sideChild", &side);
    for (Entity* e : {&a, &b, &c, &side, &sideChild}) {
        e->AddComponent<Switcher>();
    }
    a.GetComponent<Switcher>()->other = &side;

    root.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.create", "side.create", "sideChild.create", "b.create",
                                               "c.create"}));

    calls.clear();
    // The side branch is on by now, so this makes the next activation of a switch it off.
    // Deactivation does not go through Act, so switching the root off leaves side alone.
    a.GetComponent<Switcher>()->otherState = false;
    root.SetActive(false);
    root.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.deactivated", "b.deactivated", "c.deactivated",
                                               "a.activated", "side.deactivated", "sideChild.deactivated",
                                               "b.activated", "c.activated"}));
    journal = nullptr;
}

} // namespace
