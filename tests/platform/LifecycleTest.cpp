/*
 * Drives small worlds frame by frame and checks when component hooks run, when destroyed objects
 * go, how routines start and stop, how transforms keep their world placement, and which world is
 * current on a thread. The hook tests add Recorder components, which write into the journal, then
 * step the world and compare the records with what is expected, often as a whole list so that a
 * missing, extra or misplaced call fails. The fixture owns the list behind the journal and
 * connects it for the length of one test. Tests outside the fixture build their own World and look
 * at handles, routine logs or positions.
 */
#include "WorldFixture.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Points at the running test's list between SetUp and TearDown and is null otherwise. The
// fixture's own members die before its WorldTest base, so a hook that ran while the base goes
// would otherwise write into a dead vector.
std::vector<std::string>* journal = nullptr;

// Writes every hook call as "<entity>.<hook>" into the journal.
class Recorder : public Component {
public:
    void OnCreate() override { Log("create"); }
    void OnStart() override { Log("start"); }
    void OnFrame() override { Log("frame"); }
    void OnAfterFrame() override { Log("after"); }
    void OnPhysicsStep() override { Log("physics"); }
    void OnDestroy() override { Log("destroy"); }

private:
    void Log(const char* hook) {
        if (journal != nullptr) {
            journal->push_back(name() + "." + hook);
        }
    }
};

// A component with no hook.
class Bare : public Component {};

// A recorder whose after-frame step only feeds a picture.
class PicturedRecorder : public Recorder {
public:
    PicturedRecorder() { RestWhenUndrawn(HOOK_AFTER_FRAME); }
};

class LifecycleTest : public ::testing::Test, public WorldTest {
protected:
    void SetUp() override { journal = &calls; }
    void TearDown() override { journal = nullptr; }
    // Steps one frame and lists, in order, the entities whose `hook` ("frame", "start") ran.
    std::vector<std::string> StepAndList(const std::string& hook) {
        calls.clear();
        world.Step();
        std::vector<std::string> seen;
        // The dot ties the match to a whole hook name. "bullet.frame" has 12 characters and
        // ".frame" has 6, so substr leaves "bullet".
        const std::string suffix = "." + hook;
        for (const std::string& call : calls) {
            if (call.ends_with(suffix)) {
                seen.push_back(call.substr(0, call.size() - suffix.size()));
            }
        }
        return seen;
    }
    std::vector<std::string> calls;
};

TEST_F(LifecycleTest, CreationRunsInTreeOrderBeforeAnyStart) {
    Entity& root = world.CreateEntity("root");
    world.CreateEntity("a", &root);
    world.CreateEntity("b", &root);
    {
        World::BuildScope building(world);
        for (Entity* e : {&root, world.Find("root/a"), world.Find("root/b")}) {
            e->AddComponent<Recorder>();
        }
    }
    world.RunCreation(root);
    world.Step();
    // Each phase runs over the whole tree before the next begins: root.start waits for b.create,
    // and root.after waits for b.frame. No physics record belongs here, as this frame's physics
    // steps come before the starts.
    std::vector<std::string> expected = {"root.create", "a.create",   "b.create",   "root.start",
                                         "a.start",     "b.start",    "root.frame", "a.frame",
                                         "b.frame",     "root.after", "a.after",    "b.after"};
    EXPECT_EQ(calls, expected);
}

TEST_F(LifecycleTest, InactiveEntityIsCreatedInsideItsFirstActivation) {
    Entity& model = world.CreateEntity("model");
    model.SetActive(false);
    model.AddComponent<Recorder>();
    world.Step();
    EXPECT_TRUE(calls.empty());

    model.SetActive(true);
    // Checked before the next step: creation happens inside the SetActive call, while the start
    // waits for a frame.
    EXPECT_EQ(calls, std::vector<std::string>{"model.create"});
    world.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"model.create", "model.start", "model.frame", "model.after"}));

    calls.clear();
    model.SetActive(false);
    model.SetActive(true);
    world.Step();
    // A physics step may or may not fall into a single frame, since a 1/60 s frame is shorter than
    // a 0.02 s step. Its records are taken out so that the check does not depend on the clock.
    std::erase(calls, "model.physics");
    EXPECT_EQ(calls, (std::vector<std::string>{"model.frame", "model.after"})) << "created and started once";
}

TEST_F(LifecycleTest, ACreatedComponentThatCannotStartYetStartsOnceItCan) {
    // Each is created, then kept from starting for a few frames in its own way.
    Entity& disabled = world.CreateEntity("disabled");
    Recorder& waiting = disabled.AddComponent<Recorder>();
    waiting.SetEnabled(false);
    Entity& shelf = world.CreateEntity("shelf");
    Entity& moved = world.CreateEntity("moved", &shelf);
    moved.AddComponent<Recorder>();
    Entity& switched = world.CreateEntity("switched");
    switched.AddComponent<Recorder>();
    // Switched off only after the component was added, so creation is already done and only the
    // start is held back. For moved it is the parent that goes off, while its own switch stays on.
    switched.SetActive(false);
    shelf.SetActive(false);
    Entity& stand = world.CreateEntity("stand");

    auto starts = [&] { return StepAndList("start"); };
    using Names = std::vector<std::string>;
    EXPECT_EQ(starts(), Names{});
    EXPECT_EQ(starts(), Names{});
    waiting.SetEnabled(true);
    EXPECT_EQ(starts(), Names{"disabled"});
    EXPECT_EQ(starts(), Names{});
    moved.transform().SetParent(&stand.transform());
    EXPECT_EQ(starts(), Names{"moved"}) << "moved under a holder that is on";
    switched.SetActive(true);
    EXPECT_EQ(starts(), Names{"switched"});
}

TEST_F(LifecycleTest, PhysicsStepsFollowTheFixedClock) {
    Entity& e = world.CreateEntity("e");
    e.AddComponent<Recorder>();
    world.Step(); // the first frame starts it; its physics steps ran before the start
    calls.clear();
    for (int i = 0; i < 6; ++i) {
        world.Step();
    }
    long steps = std::count(calls.begin(), calls.end(), "e.physics");
    EXPECT_EQ(steps, 5) << "six 1/60 s frames hold five 0.02 s steps";
}

TEST_F(LifecycleTest, DestroyMarksAtOnceAndRemovesAtTheEndOfTheFrame) {
    Entity& parent = world.CreateEntity("parent");
    Entity& child = world.CreateEntity("child", &parent);
    child.AddComponent<Recorder>();
    Ref<Entity> parentRef(parent);
    Ref<Entity> childRef(child);
    world.Step();
    calls.clear();

    world.Destroy(parent);
    // Both handles and the lookup are checked before the next step: destroyed objects are out of
    // reach at once, although OnDestroy has not run yet.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_EQ(world.Find("parent"), nullptr);
    world.Step();
    // The list has no child.frame: a marked component gets its OnDestroy in that frame and no
    // other hook. The parent has no component and so leaves no record.
    EXPECT_EQ(calls, std::vector<std::string>{"child.destroy"});
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(LifecycleTest, DelayedDestroyKeepsTheObjectAliveUntilTheDelayRunsOut) {
    Entity& e = world.CreateEntity("e");
    e.AddComponent<Recorder>();
    Ref<Entity> ref(e);
    world.Destroy(e, 0.5f);
    // 0.45 s stays short of the 0.5 s delay, and the 0.1 s added below brings the total to 0.55 s,
    // past it. The margin on both sides is several frames wide or close to it, so rounding does
    // not decide the result.
    world.StepSeconds(0.45f);
    EXPECT_TRUE(ref);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "e.frame"), calls.end());
    world.StepSeconds(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DelayedDestroysRunOutInTheOrderAskedForWhateverTheirDelays) {
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        world.CreateEntity(name).AddComponent<Recorder>();
    }
    Entity& holder = world.CreateEntity("holder");
    Component& part = holder.AddComponent<Recorder>();
    world.Step();
    auto destroyLater = [&](const char* name, float delay) { world.Destroy(*world.Find(name), delay); };
    // Asked for between the same two frames: a, b and d share a delay with c's in between.
    destroyLater("a", 0.1f);
    destroyLater("b", 0.1f);
    destroyLater("c", 0.05f);
    destroyLater("d", 0.1f);
    destroyLater("f", 0.1f);
    world.Destroy(part, 0.1f);
    world.Step();
    // A frame later, with the same delays.
    destroyLater("e", 0.05f);
    destroyLater("g", 0.1f);
    world.Destroy(*world.Find("f"));
    std::vector<std::pair<int, std::string>> gone;
    // Frame 1 was the step between the two groups of requests. The loop goes on to 12, past the
    // last expected removal in frame 8, so a late or repeated OnDestroy would show up in the list.
    for (int frame = 2; frame <= 12; ++frame) {
        calls.clear();
        world.Step();
        for (const std::string& call : calls) {
            if (call.ends_with(".destroy")) {
                gone.emplace_back(frame, call.substr(0, call.size() - 8));
            }
        }
    }
    // 1/60 s frames: a delay runs down from the frame after the one it was asked in (six frames
    // leave a sliver of 0.1 s); a destroyed component's OnDestroy comes before whole entities'.
    const std::vector<std::pair<int, std::string>> expected = {{2, "f"}, {3, "c"}, {4, "e"}, {7, "holder"},
                                                               {7, "a"}, {7, "b"}, {7, "d"}, {8, "g"}};
    // For c, 0.05 s is used up by frames 1, 2 and 3. The same delay for e was asked for after
    // frame 1, so it takes frames 2, 3 and 4. A delay of 0.1 s needs a seventh frame, which gives
    // 7 for the first group and 8 for g. The holder leads frame 7 although it was asked for last,
    // because there it is a component that goes and not an entity.
    EXPECT_EQ(gone, expected) << "f was destroyed at once meanwhile, so its delayed destroy finds nothing";
}

TEST(RefTest, HandleToADestroyedObjectStaysEmptyWhenTheSlotIsReused) {
    World world(TestWorldOptions());
    Entity& first = world.CreateEntity("first");
    Ref<Entity> old(first);
    world.Destroy(first);
    // The step finishes the removal, so that the next entity can be given the place the first one
    // had. The old handle must not come to life with it.
    world.Step();
    Entity& second = world.CreateEntity("second");
    Ref<Entity> fresh(second);
    EXPECT_FALSE(old);
    EXPECT_TRUE(fresh);
    EXPECT_NE(old.id(), fresh.id());
}

// Leaves one word in the log for each stretch of the routine, so the log shows how far it got: one
// word before the first wait, two after the next frame, three once 0.1 s more has passed.
class RoutineOwner : public Component {
public:
    std::vector<std::string> log;
    Routine Run() {
        log.push_back("first");
        co_await NextFrame();
        log.push_back("second");
        co_await WaitSeconds(0.1f);
        log.push_back("third");
    }
};

// A routine whose last act, when it is stopped, asks for another entity's delayed destroy.
class LastWish : public Component {
public:
    // Must be set, and must point at a live entity, before the routine is stopped, since the
    // destructor of Wish dereferences it.
    Entity* heir = nullptr;
    Routine Wait() {
        // Lives in the coroutine's own frame. The loop below never ends, so the destructor runs
        // only when the suspended routine is destroyed, which is the moment the test needs.
        struct Wish {
            LastWish* owner;
            ~Wish() { owner->world().Destroy(*owner->heir, 0.05f); }
        } wish{this};
        while (true) {
            co_await NextFrame();
        }
    }
};

TEST(RoutineTest, ADelayedDestroyAskedForWhileDelaysRunOutWaitsItsOwnTime) {
    World world(TestWorldOptions());
    Entity& a = world.CreateEntity("a");
    Entity& b = world.CreateEntity("b");
    Entity& heir = world.CreateEntity("heir");
    LastWish& wish = a.AddComponent<LastWish>();
    wish.heir = &heir;
    wish.StartRoutine(wish.Wait());
    world.Step();
    Ref<Entity> aRef(a), bRef(b), heirRef(heir);
    // Both delays are equal and run out together. Stopping a's routine then asks for the heir's
    // destroy while that group is being worked through, and the new request must neither be
    // carried out at once nor keep b from going.
    world.Destroy(a, 0.05f);
    world.Destroy(b, 0.05f);
    int frames = 0;
    while (aRef && frames < 10) {
        world.Step();
        ++frames;
    }
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(bRef) << "b went with a, from the same group";
    EXPECT_TRUE(heirRef) << "the heir's delay starts now";
    // The heir's delay is also 0.05 s, so it must take as many frames as a and b did: if those
    // took 3 steps, the heir goes within the 3 after them.
    for (int i = 0; i < frames; ++i) {
        world.Step();
    }
    EXPECT_FALSE(heirRef) << "and runs out as long as theirs did";
}

TEST(RoutineTest, RunsItsFirstStepAtOnceAndStopsWithItsEntity) {
    World world(TestWorldOptions());
    Entity& e = world.CreateEntity("e");
    auto& owner = e.AddComponent<RoutineOwner>();
    owner.StartRoutine(owner.Run());
    EXPECT_EQ(owner.log, std::vector<std::string>{"first"});
    world.Step();
    EXPECT_EQ(owner.log, (std::vector<std::string>{"first", "second"}));
    e.SetActive(false);
    // 0.5 s is well past the 0.1 s wait, so a routine still alive would have added the third word.
    world.StepSeconds(0.5f);
    EXPECT_EQ(owner.log.size(), 2u) << "deactivating the entity stopped the routine";

    e.SetActive(true);
    // Cleared after the entity is back on and before a fresh start. Had the old routine only been
    // paused, its "third" would turn up as an extra word.
    owner.log.clear();
    owner.StartRoutine(owner.Run());
    world.StepSeconds(0.5f);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(RoutineTest, RefusedOnAnInactiveEntity) {
    World world(TestWorldOptions());
    Entity& e = world.CreateEntity("e");
    auto& owner = e.AddComponent<RoutineOwner>();
    e.SetActive(false);
    LogCapture log;
    EXPECT_FALSE(owner.StartRoutine(owner.Run()));
    EXPECT_TRUE(owner.log.empty());
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST(TransformTest, ReparentingKeepsTheWorldPlacement) {
    World world(TestWorldOptions());
    Entity& a = world.CreateEntity("a");
    a.transform().SetLocalPosition({1, 2, 3});
    a.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    a.transform().SetLocalScale({2, 2, 2});
    Entity& b = world.CreateEntity("b");
    b.transform().SetPosition({5, 0, 0});
    b.transform().SetParent(&a.transform());
    Vector3 p = b.transform().position();
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    EXPECT_EQ(a.transform().childCount(), 1);
    EXPECT_EQ(a.transform().GetChild(0), &b.transform());
    // Only the parent's position changes, by (-1, -2, -3), so b moves by the same amount and its x
    // goes from 5 to 4.
    a.transform().SetLocalPosition({0, 0, 0});
    EXPECT_NEAR(b.transform().position().x, 4, 1e-5) << "children follow their parent";
}

} // namespace

namespace {

TEST(TransformTest, SetPositionAndRotationUnderATurnedParentLandsInWorldSpace) {
    World world(TestWorldOptions());
    Entity& parent = world.CreateEntity("parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    Entity& child = world.CreateEntity("child", &parent);
    Entity& grandchild = world.CreateEntity("grandchild", &child);
    grandchild.transform().SetLocalPosition({0, 0, 1});
    uint32_t before = grandchild.transform().version();

    // Under a parent turned by 90 degrees about y, a world turn of 45 is a local turn of 45 - 90 =
    // -45. Storing the arguments as local values would fail the position and rotation checks
    // below.
    child.transform().SetPositionAndRotation({3, 4, 5}, Quaternion::Euler(0, 45, 0));
    Vector3 p = child.transform().position();
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_LT(Quaternion::Angle(child.transform().rotation(), Quaternion::Euler(0, 45, 0)), 1e-2f);
    EXPECT_NE(grandchild.transform().version(), before) << "descendants learn that they moved";
}

TEST(TransformTest, SetPositionLandsInWorldSpaceAsTheParentTurnsScalesAndStopsAgain) {
    World world(TestWorldOptions());
    Entity& parent = world.CreateEntity("parent");
    Entity& child = world.CreateEntity("child", &parent);
    struct Pose {
        const char* what;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    // The same parent in turn, so what was worked out for one pose must not stick to the next.
    const Pose poses[] = {
        {"plain", {0, 0, 0}, Quaternion::identity, Vector3::one},
        {"shifted", {10, -2, 3}, Quaternion::identity, Vector3::one},
        {"turned", {10, -2, 3}, Quaternion::Euler(0, 90, 0), Vector3::one},
        {"scaled", {10, -2, 3}, Quaternion::identity, {2, 1, 0.5f}},
        {"plain again", {1, 1, 1}, Quaternion::identity, Vector3::one},
    };
    const Vector3 target{3, 4, 5};
    for (const Pose& pose : poses) {
        // In the scaled pose, the target (3, 4, 5) less the parent's (10, -2, 3) is (-7, 6, 2),
        // and dividing by (2, 1, 0.5) gives the local (-3.5, 6, 4). If that scale stuck for the
        // last pose, x would land on 1 + 2 / 2 = 2 and not on 3.
        parent.transform().SetLocalPosition(pose.position);
        parent.transform().SetLocalRotation(pose.rotation);
        parent.transform().SetLocalScale(pose.scale);
        // Twice: the first write fills what the parent keeps for going to local, the second reads it.
        for (int write = 0; write < 2; ++write) {
            // The second write asks for a y one higher, 5 after 4, so a write that changed nothing
            // cannot pass.
            child.transform().SetPosition(target + Vector3{0, static_cast<float>(write), 0});
            Vector3 p = child.transform().position();
            EXPECT_NEAR(p.x, target.x, 1e-4) << pose.what;
            EXPECT_NEAR(p.y, target.y + write, 1e-4) << pose.what;
            EXPECT_NEAR(p.z, target.z, 1e-4) << pose.what;
        }
    }
}

} // namespace

TEST_F(LifecycleTest, HooksFollowSwitchingAndMovesInTheTree) {
    // Like a pooled object: switched off for whole frames, moved between holders, switched on.
    Entity& rest = world.CreateEntity("rest");
    Entity& busy = world.CreateEntity("busy");
    Entity& bullet = world.CreateEntity("bullet", &rest);
    Entity& plain = world.CreateEntity("plain", &busy);
    for (Entity* e : {&busy, &bullet, &plain}) {
        e->AddComponent<Recorder>();
    }
    auto frames = [&] { return StepAndList("frame"); };
    using Names = std::vector<std::string>;
    // The roots run in the order they were created, so what hangs under rest comes before busy. As
    // rest has no Recorder, it never appears itself.
    EXPECT_EQ(frames(), (Names{"bullet", "busy", "plain"}));

    bullet.SetActive(false);
    EXPECT_EQ(frames(), (Names{"busy", "plain"}));
    bullet.transform().SetParent(&busy.transform());
    EXPECT_EQ(frames(), (Names{"busy", "plain"}));
    bullet.SetActive(true);
    EXPECT_EQ(frames(), (Names{"busy", "plain", "bullet"})) << "back on, at its new place in the tree";
    bullet.transform().SetAsFirstSibling();
    EXPECT_EQ(frames(), (Names{"busy", "bullet", "plain"}));
    rest.SetActive(false);
    // The bullet's own switch stays on here. Only the holder silences it, so switching rest on
    // below is enough to bring it back.
    bullet.transform().SetParent(&rest.transform());
    EXPECT_EQ(frames(), (Names{"busy", "plain"})) << "under a switched-off holder";
    rest.SetActive(true);
    EXPECT_EQ(frames(), (Names{"bullet", "busy", "plain"}));
    world.Destroy(plain);
    world.Step();
    EXPECT_EQ(frames(), (Names{"bullet", "busy"}));

    // Two given back in one order, frames pass with them at rest, then handed out in the other.
    Entity& shell = world.CreateEntity("shell", &busy);
    shell.AddComponent<Recorder>();
    bullet.transform().SetParent(&busy.transform());
    EXPECT_EQ(frames(), (Names{"busy", "shell", "bullet"}));
    for (Entity* e : {&shell, &bullet}) {
        e->SetActive(false);
        e->transform().SetParent(&rest.transform());
    }
    EXPECT_EQ(frames(), (Names{"busy"}));
    EXPECT_EQ(frames(), (Names{"busy"}));
    // The reverse of the order they were given back in. Each is moved while still off and then
    // switched on, and the order under busy must follow these moves, not one remembered from
    // before.
    for (Entity* e : {&bullet, &shell}) {
        e->transform().SetParent(&busy.transform());
        e->SetActive(true);
    }
    EXPECT_EQ(frames(), (Names{"busy", "bullet", "shell"}));
    shell.SetActive(false);
    shell.transform().SetAsFirstSibling();
    bullet.SetActive(false);
    bullet.transform().SetParent(&rest.transform());
    bullet.SetActive(true);
    shell.SetActive(true);
    EXPECT_EQ(frames(), (Names{"bullet", "busy", "shell"})) << "switched on where it rested";
}

TEST_F(LifecycleTest, HooksDeepUnderObjectsWithoutHooksRunInTreeOrder) {
    // The lists pass over what holds no hook, but never over a hooked object further down.
    Entity& craft = world.CreateEntity("craft");
    Entity& model = world.CreateEntity("model", &craft);
    Entity& gun = world.CreateEntity("gun", &model);
    Entity& tail = world.CreateEntity("tail", &craft);
    Entity& decor = world.CreateEntity("decor");
    Entity& muzzle = world.CreateEntity("muzzle", &decor);
    for (Entity* e : {&craft, &gun, &tail}) {
        e->AddComponent<Recorder>();
    }
    using Names = std::vector<std::string>;
    auto frames = [&] { return StepAndList("frame"); };
    EXPECT_EQ(frames(), (Names{"craft", "gun", "tail"}));
    muzzle.AddComponent<Recorder>();
    EXPECT_EQ(frames(), (Names{"craft", "gun", "tail", "muzzle"})) << "a hook added under a bare object";
    // The model joins decor behind muzzle, so gun moves from between craft and tail to the end of
    // the list.
    model.transform().SetParent(&decor.transform());
    EXPECT_EQ(frames(), (Names{"craft", "tail", "muzzle", "gun"})) << "a bare object moved with a hook below";
    // Hook-free things come and go around the hooked ones.
    Bare& plate = craft.AddComponent<Bare>();
    Entity& spare = world.CreateEntity("spare", &tail);
    spare.AddComponent<Bare>();
    spare.transform().SetParent(&craft.transform());
    world.Destroy(plate);
    world.Destroy(spare);
    EXPECT_EQ(frames(), (Names{"craft", "tail", "muzzle", "gun"}));
    tail.transform().SetParent(&model.transform());
    EXPECT_EQ(frames(), (Names{"craft", "muzzle", "gun", "tail"}));
    world.Destroy(muzzle);
    world.Step();
    EXPECT_EQ(frames(), (Names{"craft", "gun", "tail"})) << "gone with its hook";
}

TEST_F(LifecycleTest, HooksKeptForAPictureRestWhileNothingDrawsTheWorld) {
    Entity& plain = world.CreateEntity("plain");
    plain.AddComponent<Recorder>();
    Entity& pictured = world.CreateEntity("pictured");
    pictured.AddComponent<PicturedRecorder>();
    // Returns a copy of one frame's records. Physics records are dropped because whether a step
    // falls into a given frame depends on the clock.
    auto frame = [&] {
        calls.clear();
        world.Step();
        std::erase_if(calls, [](const std::string& c) { return c.ends_with(".physics"); });
        return calls;
    };
    using Calls = std::vector<std::string>;
    frame();
    EXPECT_EQ(frame(), (Calls{"plain.frame", "pictured.frame", "plain.after", "pictured.after"}));
    world.SetDrawn(false);
    EXPECT_EQ(frame(), (Calls{"plain.frame", "pictured.frame", "plain.after"}))
        << "only the hook kept for a picture rests";
    Entity& late = world.CreateEntity("late");
    late.AddComponent<PicturedRecorder>();
    // There is no late.create because it was recorded before the lambda cleared the list. Starting
    // does not need a picture, and starts come before the first frame hook, so late.start leads.
    EXPECT_EQ(frame(), (Calls{"late.start", "plain.frame", "pictured.frame", "late.frame", "plain.after"}));
    world.SetDrawn(true);
    EXPECT_EQ(frame(), (Calls{"plain.frame", "pictured.frame", "late.frame", "plain.after", "pictured.after",
                              "late.after"}))
        << "drawn again, every hook runs";
}

TEST(WorldCurrentTest, TheCurrentWorldIsAlwaysALiveOneWhateverTheOrderWorldsGoIn) {
    WorldOptions options;
    auto first = std::make_unique<World>(options);
    auto second = std::make_unique<World>(options);
    EXPECT_EQ(World::Current(), second.get());
    // The older World goes first: the newer one stays current, and once it goes too no dead
    // World comes back.
    first.reset();
    EXPECT_EQ(World::Current(), second.get());
    second.reset();
    EXPECT_EQ(World::Current(), nullptr);

    auto third = std::make_unique<World>(options);
    {
        // A world built later takes over, and when it goes, the one still alive becomes current
        // again.
        World fourth(options);
        EXPECT_EQ(World::Current(), &fourth);
    }
    EXPECT_EQ(World::Current(), third.get());
}

TEST(WorldCurrentTest, EachThreadHasItsOwnCurrentWorld) {
    WorldOptions options;
    World here(options);
    World* seenThere = &here;
    std::thread([&] {
        EXPECT_EQ(World::Current(), nullptr);
        World there(options);
        seenThere = World::Current();
        EXPECT_EQ(seenThere, &there);
    }).join();
    EXPECT_NE(seenThere, &here);
    EXPECT_EQ(World::Current(), &here);
}
