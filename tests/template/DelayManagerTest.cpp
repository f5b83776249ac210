/*
 * Checks delayed callbacks: the manager holds one pending delay in seconds and one in frames, and
 * an update handles the seconds before the frames. A mark component writes its method's name and
 * the update number into a journal, so a test sets delays, runs frames and compares the exact
 * updates at which the callbacks came.
 */
#include "template/DelayManager.h"

#include "FlowFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using TamberTemplate::DelayManager;

namespace {

// Records "<name>@<frame>" for each of its methods; `then` runs inside A.
class Mark : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    // Empty unless a test sets it; it lets a test call the manager from inside a running callback.
    std::function<void()> then;

    void A() {
        Record("a");
        if (then) {
            then();
        }
    }
    void B() { Record("b"); }
    void C() { Record("c"); }

private:
    void Record(const char* what) {
        // The set-up uses up frame 1, so one is taken off to number a test's first update 1.
        journal->push_back(std::string(what) + "@" + std::to_string(Time::frameCount() - 1));
    }
};

struct DelayTest : ::testing::Test {
    World world{FlowWorldOptions(":memory:", PlatformKind::AndroidPlayer)};
    DelayManager* delays = nullptr;
    Mark* mark = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        delays = &world.CreateEntity("Delays").AddComponent<DelayManager>();
        mark = &world.CreateEntity("Mark").AddComponent<Mark>();
        mark->journal = &calls;
        world.Step(); // frame 1 starts both; later updates are numbered from here
    }
    // Binds the method to the mark component; once that component is destroyed, the manager can
    // drop the delay.
    template <auto M> Callback Of() { return Callback::Of<M>(mark); }
    // Runs `frames` frames; a record "x@n" means the n-th update after the set-up.
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.Step();
        }
    }
};

TEST_F(DelayTest, FrameDelaysOfZeroAndOneRunAtTheNextUpdateAndThreeAtTheThird) {
    delays->DelayWithFrameCount(0, Of<&Mark::A>());
    Frames(2);
    // Set after update 2, a delay of 1 is due at update 3; the delay of 3 set after update 4 is
    // due at 7.
    delays->DelayWithFrameCount(1, Of<&Mark::B>());
    Frames(2);
    delays->DelayWithFrameCount(3, Of<&Mark::C>());
    Frames(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a@1", "b@3", "c@7"}));
}

TEST_F(DelayTest, ANewDelayReplacesThePendingOneOfItsKind) {
    delays->DelayWithDuration(0.5f, Of<&Mark::A>());
    Frames(10);
    delays->DelayWithDuration(1.0f, Of<&Mark::B>());
    int frames = 0;
    // The limit ends the loop if the callback does not come. Counting starts at the replacement,
    // so the ten frames spent on the first delay must not shorten the second.
    while (calls.empty() && frames < 200) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().substr(0, 2), "b@");
    // At 60 frames a second this admits 59 to 61 frames.
    EXPECT_NEAR(frames / 60.0f, 1.0f, 1.5f / 60.0f) << "about a second after it was set";
}

TEST_F(DelayTest, AZeroSecondDelayRunsAtTheNextUpdateAndSecondsRunBeforeFrames) {
    // Set in the reverse of the expected order, so the result shows the manager's order and not
    // that of the calls.
    delays->DelayWithFrameCount(1, Of<&Mark::B>());
    delays->DelayWithDuration(0.0f, Of<&Mark::A>());
    Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a@1", "b@1"}));
}

TEST_F(DelayTest, ASecondsCallbackLosesANewSecondsDelayButKeepsAFramesDelay) {
    mark->then = [this] { delays->DelayWithDuration(2.0f, Of<&Mark::C>()); };
    delays->DelayWithDuration(0.0f, Of<&Mark::A>());
    // 200 frames are more than 3 s, enough for a surviving delay of 2 s to show itself.
    Frames(200);
    EXPECT_EQ(calls, std::vector<std::string>{"a@1"}) << "the seconds delay set inside is cleared";
    EXPECT_FALSE(delays->onCompleteWithDuration);

    calls.clear();
    mark->then = [this] { delays->DelayWithFrameCount(2, Of<&Mark::C>()); };
    delays->DelayWithDuration(0.0f, Of<&Mark::A>());
    // Set during update 201, the count of 2 falls to 1 in that update and to 0 in 202; a countdown
    // starting one update later would give c@203.
    Frames(3);
    // The frame countdown takes its first step in the same update, right after the seconds one.
    EXPECT_EQ(calls, (std::vector<std::string>{"a@201", "c@202"}));
}

TEST_F(DelayTest, CancellingAndMissingCallbacksLeaveNothingPending) {
    delays->CancelAll();
    EXPECT_FALSE(delays->onCompleteWithDuration);
    EXPECT_FALSE(delays->onCompleteWithFrameCount);

    delays->DelayWithDuration(0.1f, Of<&Mark::A>());
    delays->DelayWithFrameCount(2, Of<&Mark::B>());
    delays->CancelAll();
    EXPECT_EQ(delays->duration, 0.0f);
    EXPECT_EQ(delays->frameCount, 0);

    delays->DelayWithFrameCount(4, nullptr); // the counter is kept, nothing counts down
    Frames(10);
    EXPECT_EQ(delays->frameCount, 4);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DelayTest, ADelayWhoseObjectIsGoneIsDroppedWithoutFiring) {
    delays->DelayWithDuration(0.05f, Of<&Mark::A>());
    delays->DelayWithFrameCount(3, Of<&Mark::B>());
    world.Destroy(mark->entity()); // as a scene load would take it
    // Ten frames, about 0.17 s, outlast both delays, so either would have fired had the mark still
    // existed.
    Frames(10);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(delays->onCompleteWithDuration);
    EXPECT_FALSE(delays->onCompleteWithFrameCount);
}

TEST_F(DelayTest, TheFirstServiceStaysAndLaterCopiesRemoveThemselves) {
    Entity& other = world.CreateEntity("More delays");
    DelayManager& copy = other.AddComponent<DelayManager>();
    // The copy is gone as soon as AddComponent returns, but its entity stays.
    EXPECT_FALSE(copy.IsAlive());
    EXPECT_TRUE(other.IsAlive());
    EXPECT_EQ(DelayManager::instance.Get(), delays);
}

} // namespace
