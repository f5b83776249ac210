/*
 * Checks how an Event raises its listeners: their order, repeated and removed listeners, changes
 * made while a raise is running, destroyed targets and arguments. Recorder objects append a line
 * to the shared journal on each call, and the fixture points that journal at its own `calls`
 * before a test. Comparing `calls` with a list therefore shows both who ran and in what order.
 * Tests that raise more than once clear it in between when they want the later raise alone.
 */
#include "core/Event.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Global so that recorders and lambdas without captures can reach the running test's list. It is
// null outside a test, so no listener may write to it then.
std::vector<std::string>* journal = nullptr;

// Writes "<name>.<method>" into the journal on every call.
class Recorder : public Object {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    void Ping() { journal->push_back(name_ + ".Ping"); }
    void Pong() { journal->push_back(name_ + ".Pong"); }
    // Logs the argument in place of a method name, so -2 sent to "a" reads "a.-2".
    void Count(int n) { journal->push_back(name_ + "." + std::to_string(n)); }

private:
    std::string name_;
};

// The framework builds a new fixture for each test, so neither listeners nor journal lines carry
// over.
class EventTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &calls; }
    void TearDown() override { journal = nullptr; }

    // Makes a new Callback on every call. Removing with a fresh one still works because listeners
    // are matched by method and target, not by instance.
    static Callback Ping(Recorder& r) { return Callback::Of<&Recorder::Ping>(&r); }
    static Callback Pong(Recorder& r) { return Callback::Of<&Recorder::Pong>(&r); }

    std::vector<std::string> calls;
    Recorder a{"a"}, b{"b"}, c{"c"};
    Event<> event;
};

TEST_F(EventTest, CallsListenersInTheOrderAdded) {
    event.AddListener(Pong(b));
    event.AddListener(Ping(a));
    event.AddListener(Ping(c));
    event.AddListener(Ping(b));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Pong", "a.Ping", "c.Ping", "b.Ping"}));
}

TEST_F(EventTest, AddingTwiceCallsTwiceAndRemovingRemovesEveryCopy) {
    event.AddListener(Ping(a));
    event.AddListener(Ping(b));
    event.AddListener(Ping(a));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "b.Ping", "a.Ping"}));

    calls.clear();
    // One removal takes out both copies of a's listener, which brings the count from three to one.
    event.RemoveListener(Ping(a));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Ping"}));
    EXPECT_EQ(event.ListenerCount(), 1);
}

TEST_F(EventTest, RemovingMatchesMethodAndTargetTogether) {
    event.AddListener(Ping(a));
    event.AddListener(Pong(a));
    event.AddListener(Ping(b));
    // Same method, other target; same target, other method: neither is removed.
    event.RemoveListener(Ping(c));
    event.RemoveListener(Pong(b));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "a.Pong", "b.Ping"}));

    calls.clear();
    event.RemoveListener(Pong(a));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "b.Ping"}));
}

TEST_F(EventTest, LambdaListenersCannotBeRemovedOneByOne) {
    int hits = 0;
    Callback lambda = [&hits] { ++hits; };
    event.AddListener(lambda);
    // Has no effect: a plain function compares equal to nothing, not even to its own copy, so only
    // RemoveAllListeners can drop it.
    event.RemoveListener(lambda);
    event.Invoke();
    EXPECT_EQ(hits, 1);
    event.RemoveAllListeners();
    event.Invoke();
    EXPECT_EQ(hits, 1);
}

TEST_F(EventTest, ListenerRemovedDuringARaiseIsNotCalledLaterInIt) {
    event.AddListener(Ping(a));
    // Runs before c's turn, so c is already marked as removed when the raise gets there.
    event.AddListener([this] { event.RemoveListener(Ping(c)); });
    event.AddListener(Ping(b));
    event.AddListener(Ping(c));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "b.Ping"}));
}

TEST_F(EventTest, ListenerRemovingItselfLetsTheRestRun) {
    // Removal is marked during the raise and swept after it, so no later listener is skipped.
    auto self = std::make_unique<Recorder>("self");
    Recorder* raw = self.get();
    event.AddListener(Ping(a));
    event.AddListener(Callback::Bind(raw, [this, raw] {
        raw->Ping();
        // Clears the event from inside its own raise: a has already run, and b, which is still to
        // come, must not be called.
        event.RemoveAllListeners();
    }));
    event.AddListener(Ping(b));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "self.Ping"}));
    EXPECT_EQ(event.ListenerCount(), 0);

    calls.clear();
    event.AddListener(Ping(a));
    // Removes a listener that stands earlier in the list and has already run. If the entry were
    // erased at once, the later ones would shift and b could be missed.
    event.AddListener([this] { event.RemoveListener(Ping(a)); });
    event.AddListener(Ping(b));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "b.Ping"}));
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Ping"}));
}

TEST_F(EventTest, ListenerAddedDuringARaiseWaitsForTheNextOne) {
    bool added = false;
    event.AddListener([this, &added] {
        // Adds c only once; without the guard the second raise would append another copy.
        if (!added) {
            added = true;
            event.AddListener(Ping(c));
        }
    });
    event.AddListener(Ping(a));
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping"}));
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "c.Ping"}));
}

TEST_F(EventTest, NestedRaiseSeesTheSameRules) {
    int depth = 0;
    event.AddListener(Ping(a));
    event.AddListener([this, &depth] {
        // Only the outer call enters, so the nested raise does not recurse without end.
        if (depth++ == 0) {
            event.AddListener(Ping(c));
            // The inner raise walks what is there now, the new listener included.
            event.Invoke();
            event.RemoveListener(Ping(b));
        }
    });
    event.AddListener(Ping(b));
    event.Invoke();
    // The outer raise logs a, then the inner one logs a, b and c. Back in the outer raise, b has
    // been removed and c was added after it began, so neither runs again. That leaves a, the
    // lambda and c, hence a count of 3.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "a.Ping", "b.Ping", "c.Ping"}));
    EXPECT_EQ(event.ListenerCount(), 3);
}

TEST_F(EventTest, DestroyedTargetIsSkippedAndCanStillBeRemoved) {
    auto gone = std::make_unique<Recorder>("gone");
    // Kept from before the target dies, since it cannot be made from the object afterwards.
    Callback goneListener = Ping(*gone);
    event.AddListener(goneListener);
    event.AddListener(Ping(a));
    gone.reset();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping"}));

    // A dead target is skipped in a raise but its entry stays, and the callback still matches it
    // by the identity it holds.
    event.RemoveListener(goneListener);
    EXPECT_EQ(event.ListenerCount(), 1);
}

TEST_F(EventTest, PassesTheArgumentToEveryListener) {
    Event<int> slide;
    slide.AddListener(Action<int>::Of<&Recorder::Count>(&a));
    slide.AddListener([](int n) { journal->push_back("lambda." + std::to_string(n)); });
    slide.AddListener(Action<int>::Of<&Recorder::Count>(&b));
    slide.Invoke(-2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.-2", "lambda.-2", "b.-2"}));
}

} // namespace
