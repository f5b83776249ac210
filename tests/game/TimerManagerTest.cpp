/*
 * Pins down when scheduled callbacks fire, in what order, and what each way of stopping them
 * reaches. Timers count seconds and framers count passes, where a pass is one physics step; within
 * a pass due timers run before due framers. Two probes write each call with its pass number into a
 * shared journal, which is compared with the expected lines. A probe can also schedule or stop
 * more from inside a callback, which is how the rules for changes in the middle of a pass are
 * tested. The later tests look at how holders are swept and reused, and at the life of the service
 * itself.
 */
#include "game/TimerManager.h"

#include "AllocationCounter.h"
#include "platform/Entity.h"
#include "platform/World.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Points at the calls of the current fixture and is shared by both probes and by the lambdas, so
// one fixture may live at a time.
std::vector<std::string>* journal = nullptr;
// The step count at which a fixture was ready, subtracted so that the first pass is numbered 1.
uint64_t firstStep = 0;

// Writes "<name>.<method>@<pass>" when one of its methods runs, then runs what the case asks
// that method to do (schedule or stop more). The pass is the physics step counted from the
// routine's start.
class Probe : public Component {
public:
    // Follow-up actions, keyed by the letter of the method that runs them; a method without an
    // entry just records.
    std::map<char, std::function<void()>> then;

    void A() { Record('A'); }
    void B() { Record('B'); }
    void C() { Record('C'); }
    void D() { Record('D'); }

private:
    // The line is written before the follow-up runs, so the journal keeps the order of the calls
    // even if the follow-up changes the schedule. A first call of A on p reads "p.A@1".
    void Record(char method) {
        journal->push_back(name() + "." + method + "@" +
                           std::to_string(world().time().physicsStepCount - firstStep));
        if (auto it = then.find(method); it != then.end() && it->second) {
            it->second();
        }
    }
};

struct TimerFixture {
    World world;
    TimerManager* timers;
    Probe* p;
    Probe* q;
    std::vector<std::string> calls;

    TimerFixture() : world(Options()) {
        journal = &calls;
        timers = &world.CreateEntity("Timers").AddComponent<TimerManager>();
        p = &world.CreateEntity("p").AddComponent<Probe>();
        q = &world.CreateEntity("q").AddComponent<Probe>();
        world.Step(0.0f); // starts the routine without a physics step
        // Taken after the zero-length step, so whatever the start-up did is not counted as a pass.
        firstStep = world.time().physicsStepCount;
    }
    ~TimerFixture() { journal = nullptr; }

    static WorldOptions Options() {
        WorldOptions options;
        options.savePath = ":memory:";
        return options;
    }
    // One frame of exactly one physics step.
    void Pass(int count = 1) {
        // Stepping by exactly the fixed step gives one physics step per frame, which keeps the
        // pass numbers exact.
        for (int i = 0; i < count; ++i) {
            world.Step(world.time().fixedDeltaTime);
        }
    }
};

// Takes the method as a template argument, so the Callback knows which method it calls and a stop
// can match it, unlike one made from a lambda.
template <auto M> Callback Of(Probe* probe) {
    return Callback::Of<M>(probe);
}

// One schedule to set up, the number of passes to run, and the exact journal expected. The passes
// go beyond the last expected call, so a callback firing again would be noticed.
struct TimerCase {
    const char* name;
    std::function<void(TimerFixture&)> setUp;
    int passes;
    std::vector<std::string> expected;
};

TEST(TimerManager, OrderingRulesPassByPass) {
    const TimerCase cases[] = {
        {"zero and negative durations fire in the first pass, in scheduling order",
         [](TimerFixture& f) {
             f.timers->SetTimer(0.0f, Of<&Probe::B>(f.p));
             f.timers->SetTimer(-1.0f, Of<&Probe::A>(f.p));
         },
         3,
         {"p.B@1", "p.A@1"}},
        {"exactly n steps of seconds fire in pass n + 1",
         [](TimerFixture& f) {
             // With a 0.02 s step these are 1, 2 and 75 steps long, and each fires one pass after
             // its steps are used up: 2, 3 and 76.
             f.timers->SetTimer(0.02f, Of<&Probe::A>(f.p));
             f.timers->SetTimer(0.04f, Of<&Probe::B>(f.p));
             f.timers->SetTimer(1.5f, Of<&Probe::C>(f.p));
         },
         80,
         {"p.A@2", "p.B@3", "p.C@76"}},
        {"framers of 1, 0 and -3 fire in the first pass, 3 in the third",
         [](TimerFixture& f) {
             // Scheduled first but fires last, since its count of 3 has to run down while the
             // others are due at once.
             f.timers->SetFrame(3, Of<&Probe::D>(f.p));
             f.timers->SetFrame(1, Of<&Probe::A>(f.p));
             f.timers->SetFrame(0, Of<&Probe::B>(f.p));
             f.timers->SetFrame(-3, Of<&Probe::C>(f.p));
         },
         5,
         {"p.A@1", "p.B@1", "p.C@1", "p.D@3"}},
        {"due timers fire before due framers, whatever was scheduled first",
         [](TimerFixture& f) {
             // The framer comes first in scheduling order, yet 0.03 s is one and a half steps, so
             // all three are due in pass 2 and the timers go ahead.
             f.timers->SetFrame(2, Of<&Probe::A>(f.p));
             f.timers->SetTimer(0.03f, Of<&Probe::B>(f.p));
             f.timers->SetTimer(0.03f, Of<&Probe::C>(f.p));
         },
         3,
         {"p.B@2", "p.C@2", "p.A@2"}},
        {"a timer scheduled by a timer fires in the next pass",
         [](TimerFixture& f) {
             // The new timer has no time to wait, but one added while the timers are running is
             // left for the following pass.
             f.p->then['A'] = [&f] { f.timers->SetTimer(0.0f, Of<&Probe::D>(f.p)); };
             f.timers->SetTimer(0.0f, Of<&Probe::A>(f.p));
         },
         3,
         {"p.A@1", "p.D@2"}},
        {"a framer scheduled by a timer joins this pass's framers",
         [](TimerFixture& f) {
             // The framers run after the timers, so this one is already in the list when their
             // turn comes in the same pass.
             f.p->then['A'] = [&f] { f.timers->SetFrame(1, Of<&Probe::D>(f.p)); };
             f.timers->SetTimer(0.0f, Of<&Probe::A>(f.p));
         },
         3,
         {"p.A@1", "p.D@1"}},
        {"a timer scheduled by a framer fires in the next pass",
         [](TimerFixture& f) {
             // The timers have had their turn by the time a framer runs, so the new timer waits
             // for pass 2.
             f.p->then['A'] = [&f] { f.timers->SetTimer(0.0f, Of<&Probe::D>(f.p)); };
             f.timers->SetFrame(1, Of<&Probe::A>(f.p));
         },
         3,
         {"p.A@1", "p.D@2"}},
        {"stopping a holder later in the same pass keeps it from firing",
         [](TimerFixture& f) {
             // Both are due in the same pass and A is first in the list, so the stop arrives just
             // before B would fire.
             f.p->then['A'] = [&f] { f.timers->StopTimer(Of<&Probe::B>(f.p)); };
             f.timers->SetTimer(0.0f, Of<&Probe::A>(f.p));
             f.timers->SetTimer(0.0f, Of<&Probe::B>(f.p));
         },
         3,
         {"p.A@1"}},
        {"stopping by method stops the first object's timer, not the one named",
         [](TimerFixture& f) {
             f.timers->SetTimer(0.05f, Of<&Probe::A>(f.p));
             f.timers->SetTimer(0.05f, Of<&Probe::A>(f.q));
             // Names q, but the match goes by method and p's timer is first in the list, so q's
             // survives and fires at 0.05 s, in pass 3.
             f.timers->StopTimer(Of<&Probe::A>(f.q));
         },
         5,
         {"q.A@3"}},
        {"a holder that has fired no longer matches, so a stop reaches the next one",
         [](TimerFixture& f) {
             // When B runs, p's timer for A has already fired, so the stop passes it over and
             // takes q's, which then never appears.
             f.p->then['B'] = [&f] { f.timers->StopTimer(Of<&Probe::A>(f.p)); };
             f.timers->SetTimer(0.0f, Of<&Probe::A>(f.p));
             f.timers->SetTimer(0.0f, Of<&Probe::B>(f.p));
             f.timers->SetTimer(0.05f, Of<&Probe::A>(f.q));
         },
         5,
         {"p.A@1", "p.B@1"}},
        {"StopAll, then a new timer in the same frame: the new one runs",
         [](TimerFixture& f) {
             f.timers->SetTimer(0.0f, Of<&Probe::A>(f.p));
             f.timers->SetFrame(1, Of<&Probe::B>(f.p));
             // Marks what is scheduled at this moment and nothing later, so C, added right after
             // it, still fires in the first pass.
             f.timers->StopAll();
             f.timers->SetTimer(0.0f, Of<&Probe::C>(f.p));
         },
         3,
         {"p.C@1"}},
        {"StopAllTimer stops every match and leaves framers of that method alone",
         [](TimerFixture& f) {
             f.timers->SetTimer(0.05f, Of<&Probe::A>(f.p));
             f.timers->SetTimer(0.05f, Of<&Probe::A>(f.q));
             f.timers->SetFrame(2, Of<&Probe::A>(f.q));
             f.timers->SetTimer(0.05f, Of<&Probe::B>(f.q));
             // Both timers for A go although only p is named, while q's framer for A and q's timer
             // for B stay.
             f.timers->StopAllTimer(Of<&Probe::A>(f.p));
         },
         5,
         {"q.A@2", "q.B@3"}},
        {"Stop takes the first timer and the first framer; StopAll with a Callback takes every one",
         [](TimerFixture& f) {
             f.timers->SetTimer(0.0f, Of<&Probe::A>(f.p));
             f.timers->SetTimer(0.0f, Of<&Probe::A>(f.q));
             f.timers->SetFrame(1, Of<&Probe::A>(f.p));
             f.timers->SetFrame(1, Of<&Probe::A>(f.q));
             f.timers->SetTimer(0.0f, Of<&Probe::B>(f.p));
             f.timers->SetFrame(1, Of<&Probe::B>(f.q));
             // Removes p's timer and p's framer for A, the first of each list, which leaves one of
             // each for q and so two identical lines.
             f.timers->Stop(Of<&Probe::A>(f.p));
             // Reaches both lists and both objects: the timer for B belongs to p, the framer for B
             // to q.
             f.timers->StopAll(Of<&Probe::B>(f.p));
         },
         3,
         {"q.A@1", "q.A@1"}},
        {"StopFramer and StopAllFramer leave timers alone",
         [](TimerFixture& f) {
             f.timers->SetTimer(0.0f, Of<&Probe::A>(f.p));
             f.timers->SetFrame(1, Of<&Probe::A>(f.p));
             f.timers->SetFrame(1, Of<&Probe::A>(f.q));
             f.timers->SetFrame(1, Of<&Probe::B>(f.p));
             f.timers->SetFrame(1, Of<&Probe::B>(f.q));
             f.timers->SetTimer(0.0f, Of<&Probe::B>(f.q));
             // Takes p's framer, the first for A, even though q is named. The one left for q fires
             // last, after both timers.
             f.timers->StopFramer(Of<&Probe::A>(f.q));
             f.timers->StopAllFramer(Of<&Probe::B>(f.q));
         },
         3,
         {"p.A@1", "q.B@1", "q.A@1"}},
        {"a Callback made from a lambda fires, matches no stop, and StopAll() still stops it",
         [](TimerFixture& f) {
             f.timers->SetTimer(0.0f, [] { journal->push_back("lambda@1"); });
             // If two lambdas could match each other, this would stop the timer above and its line
             // would be missing.
             f.timers->StopTimer(Callback([] {}));
             // Due in pass 3, but A fires in pass 2 and stops everything, so this text must not
             // reach the journal.
             f.timers->SetTimer(0.05f, [] { journal->push_back("never"); });
             f.p->then['A'] = [&f] { f.timers->StopAll(); };
             f.timers->SetTimer(0.03f, Of<&Probe::A>(f.p));
         },
         5,
         {"lambda@1", "p.A@2"}},
        {"a timer whose object has been destroyed does not fire",
         [](TimerFixture& f) {
             f.timers->SetTimer(0.05f, Of<&Probe::A>(f.p));
             f.timers->SetFrame(2, Of<&Probe::B>(f.p));
             f.timers->SetTimer(0.05f, Of<&Probe::A>(f.q));
             // Destroying p silences its timer and its framer alike, and q's timer for the same
             // method is not disturbed.
             f.world.Destroy(f.p->entity());
         },
         5,
         {"q.A@3"}},
    };
    for (const TimerCase& c : cases) {
        // A fresh world for each case, so no holder, follow-up or pass count carries over.
        TimerFixture f;
        c.setUp(f);
        f.Pass(c.passes);
        EXPECT_EQ(f.calls, c.expected) << c.name;
        // Stopped and orphaned holders must be gone as well as fired ones, or the lists would keep
        // growing.
        EXPECT_TRUE(f.timers->timers.empty() && f.timers->framers.empty())
            << c.name << ": holders left behind";
    }
}

TEST(TimerManager, StoppedHoldersLeaveAtTheEndOfTheirNextPass) {
    TimerFixture f;
    // B was ticked earlier in the pass that stops it: it stays one more pass, and never fires.
    f.p->then['A'] = [&f] { f.timers->StopTimer(Of<&Probe::B>(f.p)); };
    // Scheduled before A, so the pass reaches it first and has already counted it down when A
    // stops it.
    f.timers->SetTimer(1.0f, Of<&Probe::B>(f.p));
    f.timers->SetTimer(0.0f, Of<&Probe::A>(f.p));
    f.Pass();
    EXPECT_EQ(f.timers->timers.size(), 1u);
    // A stop sets the mark and clears the method, so the holder can neither fire nor match another
    // stop while it waits to be swept.
    EXPECT_TRUE(f.timers->timers[0]->disabled);
    EXPECT_EQ(f.timers->timers[0]->mInfo, nullptr);
    f.Pass();
    EXPECT_TRUE(f.timers->timers.empty());
    // A stop outside any pass marks only; the next pass sweeps without counting down.
    f.timers->SetFrame(1, Of<&Probe::C>(f.p));
    // Names q but reaches p's framer, because the method is what counts.
    f.timers->StopFramer(Of<&Probe::C>(f.q));
    EXPECT_EQ(f.timers->framers.size(), 1u);
    // The framer's count of 1 would be due now, but the mark comes first, so C is missing from the
    // journal below.
    f.Pass();
    EXPECT_TRUE(f.timers->framers.empty());
    EXPECT_EQ(f.calls, std::vector<std::string>{"p.A@1"});
}

TEST(TimerManager, FramersCountPhysicsStepsNotRenderedFrames) {
    TimerFixture f;
    f.timers->SetFrame(5, Of<&Probe::A>(f.p));
    int frames = 0;
    // Stops at the first call, or after 100 frames if none comes.
    while (f.calls.empty() && frames < 100) {
        f.world.Step(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(f.calls, std::vector<std::string>{"p.A@5"});
    // Five steps and six frames both make 0.1 s, so counting frames instead would have fired one
    // frame earlier.
    EXPECT_EQ(frames, 6) << "five 0.02 s steps take six 1/60 s frames";
}

TEST(TimerManager, NothingPendingFiresOnceTheServiceIsGoneWithItsScene) {
    TimerFixture f;
    f.timers->SetTimer(0.05f, Of<&Probe::A>(f.p));
    f.timers->SetFrame(1, Of<&Probe::B>(f.p));
    // Takes the service away with both callbacks still pending, and the passes that follow would
    // have covered them.
    f.world.Destroy(f.timers->entity());
    f.Pass(5);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_FALSE(TimerManager::instance);
}

TEST(TimerManager, ASecondServiceLeavesTheFirstInCharge) {
    TimerFixture f;
    TimerManager& second = f.world.CreateEntity("More timers").AddComponent<TimerManager>();
    // The instance stays with the service that came first; the newcomer is not destroyed, it just
    // does not take over.
    EXPECT_EQ(TimerManager::instance.Get(), f.timers);
    EXPECT_TRUE(second.IsAlive());
}

TEST(TimerManager, SwitchedOffAndOnAgainTheServiceKeepsCounting) {
    TimerFixture f;
    f.timers->SetTimer(0.05f, Of<&Probe::A>(f.p));
    f.Pass();
    f.timers->entity().SetActive(false);
    // Physics steps go on while the service is off, so the pass numbers advance but the timer does
    // not.
    f.Pass(3);
    EXPECT_TRUE(f.calls.empty());
    f.timers->entity().SetActive(true);
    f.Pass(2);
    // 0.05 s needs three counted passes: number 1 before the pause, then 5 and 6 after it, which
    // is why the call is marked 6.
    EXPECT_EQ(f.calls, std::vector<std::string>{"p.A@6"});
}

// Holders made in advance, and holders swept out of their lists, come back as new ones: a
// stopped one's mark does not follow it into its next use.
TEST(TimerManager, ReservedAndSweptHoldersScheduleAnewWithoutAllocating) {
    TimerFixture f;
    // Two timers and one framer are exactly what one round uses, so the later rounds depend on
    // getting swept holders back.
    f.timers->Reserve(2, 1);
    // Room for more than the seven lines of this test, so that a growing journal is not mistaken
    // for an allocation by the service.
    f.calls.reserve(8); // the journal's own room
    const size_t before = allocationCount();
    for (int round = 0; round < 3; ++round) {
        // Half a step long, so it is due in the first pass of its round.
        f.timers->SetTimer(0.01f, Of<&Probe::A>(f.p));
        f.timers->SetTimer(0.01f, Of<&Probe::B>(f.q));
        f.timers->SetFrame(1, Of<&Probe::C>(f.p));
        // Stopped in each round before it can fire, so a marked holder goes back for reuse every
        // time.
        f.timers->StopTimer(Of<&Probe::B>(f.q));
        // Two passes a round put the calls in passes 1, 3 and 5.
        f.Pass(2);
    }
    EXPECT_EQ(allocationCount() - before, 0u);
    // Scheduled after six passes and left alone this time, so the method that was stopped three
    // times now fires, in pass 7.
    f.timers->SetTimer(0.01f, Of<&Probe::B>(f.q));
    f.Pass(2);
    EXPECT_EQ(f.calls,
              (std::vector<std::string>{"p.A@1", "p.C@1", "p.A@3", "p.C@3", "p.A@5", "p.C@5", "q.B@7"}));
}

} // namespace
