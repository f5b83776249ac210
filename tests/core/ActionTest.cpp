#include "core/Action.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class Stack : public Object {
public:
    virtual void Disable() { calls.push_back("Stack.Disable"); }
    void Enable() { calls.push_back("Stack.Enable"); }
    void Take(int n) { taken += n; }
    std::vector<std::string> calls;
    int taken = 0;
};

class DroneStack : public Stack {
public:
    void Disable() override { calls.push_back("DroneStack.Disable"); }
};

// An interface that is not itself an Object, implemented by one.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void Notify() = 0;
};

class Panel : public Object, public Listener {
public:
    void Notify() override { ++notified; }
    int notified = 0;
};

TEST(ActionTest, MethodIdentityIsTheClassAndMethodWhateverTheTarget) {
    Stack a, b;
    Callback aDisable = Callback::Of<&Stack::Disable>(&a);
    Callback bDisable = Callback::Of<&Stack::Disable>(&b);
    Callback aEnable = Callback::Of<&Stack::Enable>(&a);

    // The timer service's comparison: method alone.
    EXPECT_TRUE(aDisable.SameMethod(bDisable));
    EXPECT_FALSE(aDisable.SameMethod(aEnable));
    // The event's comparison: method and target.
    EXPECT_TRUE(aDisable == Callback::Of<&Stack::Disable>(&a));
    EXPECT_FALSE(aDisable == bDisable);
    EXPECT_FALSE(aDisable == aEnable);

    EXPECT_EQ(aDisable.target(), a.id());
    EXPECT_EQ(bDisable.target(), b.id());
}

TEST(ActionTest, CallsGoThroughTheVirtualSlotOfTheNamedMethod) {
    DroneStack drone;
    Stack plain;
    Callback viaBase = Callback::Of<&Stack::Disable>(&drone);
    viaBase();
    EXPECT_EQ(drone.calls, std::vector<std::string>{"DroneStack.Disable"});

    // Named through the base class, a derived target has the same identity as a base one.
    EXPECT_TRUE(viaBase.SameMethod(Callback::Of<&Stack::Disable>(&plain)));
    // Naming the override is a different (class, method) pair.
    EXPECT_FALSE(viaBase.SameMethod(Callback::Of<&DroneStack::Disable>(&drone)));
}

TEST(ActionTest, ReachesAnInterfaceImplementedByAnObject) {
    auto panel = std::make_unique<Panel>();
    Callback notify = Callback::Of<&Listener::Notify>(static_cast<Listener*>(panel.get()));
    notify();
    EXPECT_EQ(panel->notified, 1);
    EXPECT_EQ(notify.target(), panel->id());
    panel.reset();
    EXPECT_FALSE(notify.IsTargetAlive());
    notify();
}

TEST(ActionTest, DoesNothingOnceItsTargetIsDestroyed) {
    auto stack = std::make_unique<DroneStack>();
    Callback disable = Callback::Of<&Stack::Disable>(stack.get());
    EXPECT_TRUE(disable.IsTargetAlive());
    stack.reset();
    EXPECT_FALSE(disable.IsTargetAlive());
    // Would touch freed memory if it still called through.
    disable();
    // A new object in the freed slot is not the old target.
    DroneStack next;
    EXPECT_FALSE(disable.IsTargetAlive());
    disable();
    EXPECT_TRUE(next.calls.empty());
}

TEST(ActionTest, PassesArguments) {
    Stack s;
    Action<int> take = Action<int>::Of<&Stack::Take>(&s);
    take(3);
    take.Invoke(4);
    EXPECT_EQ(s.taken, 7);
}

TEST(ActionTest, PlainFunctionsHaveAnIdentityEqualToNothing) {
    int hits = 0;
    Callback lambda = [&hits] { ++hits; };
    Callback copy = lambda;
    lambda();
    copy();
    EXPECT_EQ(hits, 2);
    EXPECT_TRUE(static_cast<bool>(lambda));
    EXPECT_EQ(lambda.method(), nullptr);
    EXPECT_FALSE(lambda == copy);
    EXPECT_FALSE(lambda.SameMethod(copy));
    EXPECT_FALSE(lambda.SameMethod(lambda));

    Callback empty;
    EXPECT_FALSE(static_cast<bool>(empty));
    EXPECT_FALSE(empty == Callback());
    empty();
}

TEST(ActionTest, BoundFunctionDiesWithItsOwner) {
    auto owner = std::make_unique<Stack>();
    int hits = 0;
    Callback bound = Callback::Bind(owner.get(), [&hits] { ++hits; });
    bound();
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(bound.target(), owner->id());
    EXPECT_FALSE(bound == Callback::Bind(owner.get(), [&hits] { ++hits; }));

    owner.reset();
    bound();
    EXPECT_EQ(hits, 1);
    EXPECT_FALSE(bound.IsTargetAlive());
}

TEST(ActionTest, MarkedDestroyedTargetIsAlreadyGone) {
    // The engine marks an object destroyed at once and deletes it at the end of the frame.
    Stack s;
    Callback enable = Callback::Of<&Stack::Enable>(&s);
    s.MarkDestroyed();
    enable();
    EXPECT_TRUE(s.calls.empty());
    // Made from an object that is already gone, it never calls.
    Callback late = Callback::Of<&Stack::Enable>(&s);
    late();
    EXPECT_TRUE(s.calls.empty());
}

} // namespace
