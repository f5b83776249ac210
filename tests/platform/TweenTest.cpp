/*
 * Runs tweens in a headless world and checks the values they write, the callbacks they make and
 * when their handles turn empty. A test makes a tween through Tweens, sets its options before it
 * starts, advances whole frames of 1/16 s and compares with values worked out by hand. A tween
 * writes nothing until a world step reaches the tween phase, and a handle reads as false once its
 * tween has completed, been killed or lost its object. Later tests cover lifetime: destroyed
 * targets and owners, reused slots, callbacks that end their own tween, and the place of the tween
 * phase within a frame.
 */
#include "TweenFixture.h"
#include "platform/Log.h"
#include "platform/tween/TweenRecord.h"

#include <cmath>
#include <cstring>

namespace {

TEST_F(TweenTest, MovesFromItsStartToItsEndWithTheDefaultOutQuad) {
    t.SetLocalPosition({0, 0, 0});
    Tween tween = Tweens::LocalMove(t, {8, 0, -4}, 1.0f);
    EXPECT_EQ(t.localPosition(), Vector3::zero) << "nothing moves before the tween phase";
    Advance(0.5f);
    // OutQuad at 0.5 is 0.75.
    EXPECT_FLOAT_EQ(t.localPosition().x, 6.0f);
    // 0.75 of the way to -4.
    EXPECT_FLOAT_EQ(t.localPosition().z, -3.0f);
    Advance(0.5f);
    EXPECT_EQ(t.localPosition(), Vector3(8, 0, -4));
    EXPECT_FALSE(tween) << "removed on completion";
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    // The start is 0 when the tween is made and 4 when the delay ends. Half a second later the
    // linear tween stands at 4 + 0.5 * 6 = 7; a start read too early would give 5.
    Tween tween = Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Advance(0.25f);
    EXPECT_FALSE(tween.IsPlaying());
    t.SetLocalPosition({4, 0, 0});
    Advance(0.25f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 4.0f);
    Advance(0.5f);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_FLOAT_EQ(t.localPosition().x, 7.0f) << "halfway from 4, where it stood after the delay, to 10";
}

TEST_F(TweenTest, RelativeModeAddsToTheStartValue) {
    t.SetPosition({1, 5, 2});
    // In relative mode the given value is an offset: 5 - 3 = 2 for the height, and 1 + 0.5 = 1.5
    // for each axis of the scale.
    Tweens::MoveY(t, -3.0f, 0.5f).SetRelative();
    Tweens::Scale(t, 0.5f, 0.5f).SetRelative();
    Advance(0.5f);
    EXPECT_EQ(t.position(), Vector3(1, 2, 2));
    EXPECT_EQ(t.localScale(), Vector3(1.5f, 1.5f, 1.5f));
}

// A single-axis tween must leave the other axes as they are, or two of them on one vector would
// undo each other. X finishes halfway through and has to keep its end value while Y runs on; z has
// no tween and stays at 3.
TEST_F(TweenTest, SingleAxisTweensOfOneBodyRunTogether) {
    t.SetLocalPosition({3, 3, 3});
    t.SetLocalScale({1, 1, 1});
    Tweens::LocalMoveX(t, 0.0f, 0.5f);
    Tweens::LocalMoveY(t, -1.0f, 1.0f);
    Tweens::ScaleY(t, 60.0f, 0.5f);
    Tweens::ScaleX(t, 2.0f, 1.0f);
    Advance(1.0f);
    EXPECT_EQ(t.localPosition(), Vector3(0, -1, 3));
    EXPECT_EQ(t.localScale(), Vector3(2, 60, 1));
}

TEST_F(TweenTest, WorldMoveUnderAMovedParentEndsAtTheWorldPosition) {
    Entity& parent = world.CreateEntity("parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    // Under a parent at x = 10 with scale 2, the world position (0, 4, 6) is the local position
    // (-5, 2, 3), so the end value has to be converted through the parent.
    t.SetParent(&parent.transform(), false);
    Tweens::Move(t, {0, 4, 0}, 0.5f);
    // Both tweens write z: Move brings it to 0 and MoveZ to 6. Tweens step in the order they were
    // made, so the later one has the last word.
    Tweens::MoveZ(t, 6.0f, 0.5f);
    Advance(0.5f);
    EXPECT_NEAR(t.position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(t.position().y, 4.0f, 1e-5f);
    EXPECT_NEAR(t.position().z, 6.0f, 1e-5f);
}

// One table row: sample a tween of the given loop type and count after `time` seconds; -1 loops
// means endless.
struct LoopRow {
    LoopType type;
    int loops;
    float time;
    float expected;
};

TEST_F(TweenTest, LoopsTurnAsTheirTypeSays) {
    // Linear 0 -> 10 over 1 s, sampled inside loops and at their turning points.
    const LoopRow rows[] = {
        {LoopType::Restart, 3, 0.5f, 5.0f},        {LoopType::Restart, 3, 1.0f, 0.0f},
        {LoopType::Restart, 3, 1.25f, 2.5f},       {LoopType::Restart, 3, 2.75f, 7.5f},
        {LoopType::Restart, 3, 3.5f, 10.0f},       {LoopType::Yoyo, 3, 0.5f, 5.0f},
        {LoopType::Yoyo, 3, 1.0f, 10.0f},          {LoopType::Yoyo, 3, 1.25f, 7.5f},
        {LoopType::Yoyo, 3, 2.0f, 0.0f},           {LoopType::Yoyo, 3, 2.25f, 2.5f},
        {LoopType::Yoyo, 3, 3.5f, 10.0f},          {LoopType::Yoyo, 2, 3.0f, 0.0f},
        {LoopType::Incremental, 3, 1.0f, 10.0f},   {LoopType::Incremental, 3, 1.5f, 15.0f},
        {LoopType::Incremental, 3, 2.5f, 25.0f},   {LoopType::Incremental, 3, 3.5f, 30.0f},
        {LoopType::Restart, -1, 7.25f, 2.5f},      {LoopType::Yoyo, -1, 7.25f, 7.5f},
        {LoopType::Incremental, -1, 7.25f, 72.5f},
    };
    // At a turning point Restart already shows the start of the next loop, while Yoyo shows the
    // far end. Once the loops are used up the end value stays: Restart at 3.5 s is 10, not 5. At
    // 7.25 s seven loops are done, so Yoyo is on its way back at 7.5 and Incremental stands at 70
    // + 2.5.
    for (const LoopRow& row : rows) {
        Entity& e = world.CreateEntity("looper");
        Tween tween = Tweens::LocalMoveX(e.transform(), 10.0f, 1.0f)
                          .SetEase(Ease::Linear)
                          .SetLoops(row.loops, row.type);
        Advance(row.time);
        EXPECT_NEAR(e.transform().localPosition().x, row.expected, 1e-4f)
            << EnumNames<LoopType>::names[static_cast<int>(row.type)] << " x" << row.loops << " at "
            << row.time;
        // One loop lasts one second, so the loop count is also the running time in seconds.
        // Finished tweens have empty handles; endless ones are still alive.
        EXPECT_EQ(static_cast<bool>(tween), row.loops < 0 || row.time < row.loops);
        // Kill ends the endless rows and does nothing on a handle that is already empty.
        tween.Kill();
        world.Destroy(e);
    }
}

// The way back runs the eased curve in reverse. At 1.75 s it is a quarter from the start of the
// curve, 0.25 * 0.25 = 0.0625; easing the way back afresh would give 1 - 0.75 * 0.75 = 0.4375.
TEST_F(TweenTest, YoyoPlaysTheSameCurveBackwards) {
    Tweens::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.0625f);
    Advance(1.5f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.0625f) << "at 1.75 s, a quarter from the end of the way back";
}

TEST_F(TweenTest, AnEndlessLoopDoesNotDrift) {
    // Made after the fixture's world, this one receives the tween, and stepping it alone moves the
    // entity.
    World longRun(TestWorldOptions());
    Entity& e = longRun.CreateEntity("spinner");
    // At 10 units per second the tolerance of 0.01 allows about 1 ms of error after 216015 frames.
    // The 15 extra frames are a quarter of a second, which gives 2.5.
    Tweens::LocalMoveX(e.transform(), 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1);
    // An hour of 60 fps frames, whose float frame time is not a round number.
    for (int i = 0; i < 60 * 3600 + 15; ++i) {
        longRun.Step(1.0f / 60.0f);
    }
    EXPECT_NEAR(e.transform().localPosition().x, 2.5f, 1e-2f);
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndKillStopsWhereItStands) {
    struct Row {
        const char* name;
        int action; // 0 complete with callbacks, 1 complete without, 2 kill
        float expectedX;
        int completions;
    };
    const Row rows[] = {
        {"complete", 0, 10.0f, 1},
        {"complete without callbacks", 1, 10.0f, 0},
        {"kill", 2, 5.0f, 0},
    };
    for (const Row& row : rows) {
        Entity& e = world.CreateEntity("e");
        int updates = 0;
        int completions = 0;
        float seenByUpdate = -1.0f;
        Transform& et = e.transform();
        // Completing runs the update callback once more, after the end value is written, even when
        // completion callbacks are turned off. Killing runs neither callback and leaves the value
        // at the halfway 5. The lambdas hold references to this row's locals, and the entity is
        // destroyed before those go out of scope.
        Tween tween = Tweens::LocalMoveX(et, 10.0f, 1.0f)
                          .SetEase(Ease::Linear)
                          .OnUpdate([&] {
                              ++updates;
                              seenByUpdate = et.localPosition().x;
                          })
                          .OnComplete([&] { ++completions; });
        Advance(0.5f);
        int updatesBefore = updates;
        if (row.action == 2) {
            tween.Kill();
        } else {
            tween.Complete(row.action == 0);
        }
        EXPECT_FLOAT_EQ(et.localPosition().x, row.expectedX) << row.name;
        EXPECT_EQ(completions, row.completions) << row.name;
        EXPECT_EQ(updates, updatesBefore + (row.action == 2 ? 0 : 1)) << row.name;
        if (row.action != 2) {
            EXPECT_FLOAT_EQ(seenByUpdate, 10.0f) << row.name << ": the update callback sees the end value";
        }
        EXPECT_FALSE(tween) << row.name;
        // Another second would carry a surviving tween past its end, so an unchanged value and
        // count show that it is really gone.
        Advance(1.0f);
        EXPECT_FLOAT_EQ(et.localPosition().x, row.expectedX) << row.name << ": nothing runs afterwards";
        EXPECT_EQ(completions, row.completions) << row.name;
        world.Destroy(e);
    }
}

TEST_F(TweenTest, CompleteEndsEachKindOfTweenInItsOwnEndState) {
    struct Row {
        const char* name;
        int loops;
        LoopType type;
        float expected;
    };
    // Relative +10 from 2, linear, completed 1.25 s in.
    const Row rows[] = {
        {"single", 1, LoopType::Restart, 12.0f},
        {"even yoyo", 2, LoopType::Yoyo, 2.0f},
        {"odd yoyo", 3, LoopType::Yoyo, 12.0f},
        {"incremental", 3, LoopType::Incremental, 32.0f},
        {"endless restart", -1, LoopType::Restart, 12.0f},
        {"endless incremental", -1, LoopType::Incremental, 22.0f},
    };
    for (const Row& row : rows) {
        Entity& e = world.CreateEntity("e");
        e.transform().SetLocalPosition({2, 0, 0});
        Tween tween = Tweens::LocalMoveX(e.transform(), 10.0f, 1.0f)
                          .SetRelative()
                          .SetEase(Ease::Linear)
                          .SetLoops(row.loops, row.type);
        Advance(1.25f);
        tween.Complete();
        EXPECT_NEAR(e.transform().localPosition().x, row.expected, 1e-4f) << row.name;
        world.Destroy(e);
    }
}

// Completing during the delay must take the start as it stands at that moment: 5 + 10 = 15, and
// not 3 + 10 from when the tween was made.
TEST_F(TweenTest, CompletingATweenThatHasNotStartedReadsItsStartFirst) {
    t.SetLocalPosition({3, 0, 0});
    Tween tween = Tweens::LocalMoveX(t, 10.0f, 1.0f).SetRelative().SetDelay(2.0f);
    Advance(0.5f);
    t.SetLocalPosition({5, 0, 0});
    tween.Complete();
    EXPECT_FLOAT_EQ(t.localPosition().x, 15.0f);
}

// With elasticity 0 the swings to the far side are flattened onto the start value, so y never
// drops below 2. The 16 frames make exactly one second, and the final position must equal the
// start without a tolerance.
TEST_F(TweenTest, PunchReturnsExactlyToItsStartAndElasticityZeroNeverCrossesIt) {
    t.SetLocalPosition({1, 2, 3});
    Tweens::PunchPosition(t, {0, 2, 0}, 1.0f, 5, 0.0f);
    float highest = 0.0f;
    for (int i = 0; i < 16; ++i) {
        world.Step(FRAME);
        EXPECT_GE(t.localPosition().y, 2.0f) << "frame " << i;
        EXPECT_FLOAT_EQ(t.localPosition().x, 1.0f);
        highest = std::max(highest, t.localPosition().y);
    }
    EXPECT_GT(highest, 3.0f);
    EXPECT_EQ(t.localPosition(), Vector3(1, 2, 3));
}

TEST_F(TweenTest, PunchFollowsItsDecayingWave) {
    // vibrato 1 over 1 s: two half-waves; offset(u) = (1 - u) sin(2 pi u), the back swing scaled.
    struct Row {
        float elasticity;
        float time;
        float expected;
    };
    // At 0.25 s the wave gives 0.75 * 1, and at 0.75 s it gives 0.25 * -1, scaled by the
    // elasticity because that is the back swing. Were the InQuad ease applied, 0.25 s would count
    // as 0.0625 and give about 0.36.
    const Row rows[] = {
        {1.0f, 0.25f, 0.75f}, {1.0f, 0.75f, -0.25f}, {0.5f, 0.75f, -0.125f},
        {0.0f, 0.75f, 0.0f},  {0.0f, 1.0f, 0.0f},
    };
    for (const Row& row : rows) {
        Entity& e = world.CreateEntity("e");
        Tweens::PunchScale(e.transform(), {1, 0, 0}, 1.0f, 1, row.elasticity).SetEase(Ease::InQuad);
        Advance(row.time);
        EXPECT_NEAR(e.transform().localScale().x, 1.0f + row.expected, 1e-5f)
            << "elasticity " << row.elasticity << " at " << row.time << " (the ease is ignored)";
        world.Destroy(e);
    }
}

TEST_F(TweenTest, PunchRotationAddsToTheLocalEulerAnglesItStartedFrom) {
    t.SetLocalEulerAngles({0, 90, 0});
    Tween punch = Tweens::PunchRotation(t, {30, 0, 0}, 1.0f, 1, 0.0f);
    Advance(0.25f);
    // A quarter of the way through the wave stands at 0.75, and 0.75 * 30 = 22.5 degrees is added
    // to the pitch. Completing lands on the starting angles, since a punch ends at offset zero.
    EXPECT_LT(AngleTo(t.localRotation(), {22.5f, 90, 0}), 1e-2f);
    punch.Complete();
    EXPECT_LT(AngleTo(t.localRotation(), {0, 90, 0}), 1e-3f);
}

// A full turn ends on the rotation it began with, so interpolating between the two rotations would
// not move at all. Checking each quarter shows that the angle itself is driven, in the direction
// of its sign.
TEST_F(TweenTest, BeyondThreeSixtyTurnsThroughTheWholeAngle) {
    Tweens::LocalRotate(t, {0, 0, -360}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    for (int quarter = 1; quarter <= 4; ++quarter) {
        Advance(0.25f);
        EXPECT_LT(AngleTo(t.localRotation(), {0, 0, -90.0f * quarter}), 1e-3f) << "quarter " << quarter;
    }
}

TEST_F(TweenTest, BeyondThreeSixtyRelativeSpinsAboutTheLocalAxisFromWhereItStands) {
    t.SetLocalEulerAngles({0, 0, 30});
    Tweens::LocalRotate(t, {0, 0, 360}, 1.0f, RotateMode::FastBeyond360).SetRelative().SetEase(Ease::Linear);
    // Half the turn gives 30 + 180 = 210 degrees; the whole turn gives 390, the same rotation as
    // 30.
    Advance(0.5f);
    EXPECT_LT(AngleTo(t.localRotation(), {0, 0, 210}), 1e-3f);
    Advance(0.5f);
    EXPECT_LT(AngleTo(t.localRotation(), {0, 0, 30}), 1e-3f);
}

TEST_F(TweenTest, FastRotationTakesTheShortWay) {
    struct Row {
        Vector3 from;
        Vector3 to;
        Vector3 halfway;
    };
    // From 10 to 350 degrees the short way is 20 degrees back through 0, not 340 forward through
    // 180. Likewise 0 to 270 goes through -45. The last row starts at its end, looking straight
    // along the vertical, and must simply stay there.
    const Row rows[] = {
        {{0, 0, 10}, {0, 0, 350}, {0, 0, 0}},
        {{0, 0, 0}, {0, 270, 0}, {0, -45, 0}},
        {{90, 0, 0}, {90, 0, 0}, {90, 0, 0}},
    };
    for (const Row& row : rows) {
        Entity& e = world.CreateEntity("e");
        e.transform().SetLocalEulerAngles(row.from);
        Tweens::LocalRotate(e.transform(), row.to, 1.0f).SetEase(Ease::Linear);
        Advance(0.5f);
        EXPECT_LT(AngleTo(e.transform().localRotation(), row.halfway), 1e-3f);
        Advance(0.5f);
        EXPECT_EQ(e.transform().localRotation(), Quaternion::Normalize(Quaternion::Euler(row.to)))
            << "lands exactly on the end";
        world.Destroy(e);
    }
}

TEST_F(TweenTest, WorldRotationUnderARotatedParentEndsAtTheWorldRotation) {
    Entity& parent = world.CreateEntity("parent");
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    t.SetParent(&parent.transform(), false);
    // The end is a world rotation, while the body hangs under a parent turned by 90 degrees, so it
    // must be converted to the parent's space before it is written.
    Tweens::Rotate(t, {0, 0, 45}, 0.5f);
    Advance(0.5f);
    EXPECT_LT(AngleTo(t.rotation(), {0, 0, 45}), 1e-3f);
}

TEST_F(TweenTest, LocalAxisAddTurnsAboutTheObjectsOwnAxis) {
    t.SetLocalEulerAngles({0, 90, 0});
    Quaternion start = t.localRotation();
    // 540 degrees is one and a half turns: 270 at half time and 180, after a full turn, at the
    // end. Multiplying the turn on the right of the start rotation makes it go about the body's
    // own forward axis.
    Tweens::LocalRotate(t, {0, 0, 540}, 1.0f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    Advance(0.5f);
    EXPECT_LT(Quaternion::Angle(t.localRotation(), start * Quaternion::AngleAxis(270, Vector3::forward)),
              1e-2f);
    Advance(0.5f);
    EXPECT_LT(Quaternion::Angle(t.localRotation(), start * Quaternion::AngleAxis(180, Vector3::forward)),
              1e-2f);
}

TEST_F(TweenTest, GetterSetterTweensDriveAnyValue) {
    float f = 1.0f;
    Vector2 v{0, 0};
    Color c = Color::clear;
    // The getter supplies the start value and the setter receives each new one, so a float, a
    // vector and a colour work alike. At 0.25 s the first two are halfway and the colour, lasting
    // twice as long, is a quarter in. The lambdas use the locals by reference, and stepping stops
    // before those go away.
    Tweens::To([&] { return f; }, [&](float x) { f = x; }, 3.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::To([&] { return v; }, [&](Vector2 x) { v = x; }, Vector2(4, -2), 0.5f).SetEase(Ease::Linear);
    Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color::white, 1.0f).SetEase(Ease::Linear);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(f, 2.0f);
    EXPECT_EQ(v, Vector2(2, -1));
    EXPECT_EQ(c, Color(0.25f, 0.25f, 0.25f, 0.25f));
    Advance(0.75f);
    EXPECT_EQ(c, Color::white);
}

TEST_F(TweenTest, ValueTweenHandsEachStepsValueToItsAction) {
    std::vector<float> seen;
    int completions = 0;
    Tweens::Value(10.0f, 20.0f, 0.25f, [&](float x) { seen.push_back(x); })
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completions; });
    Advance(0.5f);
    // A tween of 0.25 s takes four frames, and the frames after that must add no values. The first
    // value handed over is that of the first step, not the start of 10.
    EXPECT_EQ(seen, (std::vector<float>{12.5f, 15.0f, 17.5f, 20.0f}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    Entity& other = world.CreateEntity("other");
    Tweens::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear).SetUnscaled();
    Tweens::LocalMoveX(other.transform(), 1.0f, 1.0f).SetEase(Ease::Linear);
    // At half speed, half a second of frames is 0.25 s of scaled time, which moves the ordinary
    // tween half as far.
    Time::SetTimeScale(0.5f);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(other.transform().localPosition().x, 0.25f);
}

TEST_F(TweenTest, ATweenOnADestroyedTargetDiesQuietly) {
    LogCapture log;
    int calls = 0;
    // Both callbacks add to one counter, so an unchanged count rules out an update as well as a
    // completion after the target has gone. Complete on the empty handle must be silent too.
    Tween tween = Tweens::LocalMoveX(t, 1.0f, 1.0f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    Advance(0.25f);
    int before = calls;
    world.Destroy(body);
    Advance(0.25f);
    EXPECT_FALSE(tween);
    EXPECT_EQ(calls, before);
    tween.Complete();
    EXPECT_EQ(calls, before);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(TweenTest, ATargetDestroyedWithADelayKeepsItsTweensUntilTheDelayRunsOut) {
    Tween tween = Tweens::LocalMoveX(t, 1.0f, 2.0f).SetEase(Ease::Linear);
    world.Destroy(body, 0.5f);
    Advance(0.375f);
    EXPECT_TRUE(tween);
    // The destruction is due at 0.5 s. At 0.375 s the tween is still running, 0.375 / 2 = 0.1875
    // of its way; at 0.625 s the body and the tween are gone.
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.1875f);
    Advance(0.25f);
    EXPECT_FALSE(tween);
}

// A component for tweens to reach into, through a captured pointer, a member function or as a
// target.
class Holder : public Component {
public:
    float value = 0.0f;
    void Receive(float v) { value = v; }
};

TEST_F(TweenTest, GetterSetterAndValueTweensDieWithTheObjectsTheyReachInto) {
    Holder& holder = body.AddComponent<Holder>();
    Holder* h = &holder;
    int setterCalls = 0;
    // Three ways to tie a tween to an object: SetOwner for plain lambdas, an action on a member
    // function, and Bind. The lambdas hold a bare pointer that says nothing about the object's
    // lifetime, so without SetOwner the first tween would go on using the component after its
    // destruction.
    Tween owned = Tweens::To([h] { return h->value; },
                             [h, &setterCalls](float v) {
                                 ++setterCalls;
                                 h->value = v;
                             },
                             5.0f, 1.0f)
                      .SetOwner(h);
    Tween value = Tweens::Value(0.0f, 1.0f, 1.0f, Action<float>::Of<&Holder::Receive>(h));
    Tween bound = Tweens::Value(0.0f, 1.0f, 1.0f, Action<float>::Bind(h, [](float) {}));
    Advance(0.25f);
    EXPECT_EQ(Tweens::CountOf(h), 0) << "an owner is not a look-up target";
    int calls = setterCalls;
    // Just the component is destroyed; its entity lives on, and the tweens must stop all the same.
    world.Destroy(holder);
    Advance(0.25f);
    EXPECT_FALSE(owned);
    EXPECT_FALSE(value);
    EXPECT_FALSE(bound);
    EXPECT_EQ(setterCalls, calls);
}

// Liveness is remembered between steps while nothing dies; each way of losing an object must
// still stop the tween before it next writes or calls back.
TEST_F(TweenTest, ATweenStopsAtItsNextStepHoweverItsObjectsWentAway) {
    // Dead since before any tween step, and kept in memory by the test.
    struct Prop : Object {};
    // Marked destroyed before a tween has ever stepped, so attaching it later brings no new
    // destruction that could prompt a fresh check.
    Prop gone;
    gone.MarkDestroyed();

    Entity& victim = world.CreateEntity("victim");
    Entity& owner = world.CreateEntity("owner");
    Entity& sequenced = world.CreateEntity("sequenced");
    Entity& spare = world.CreateEntity("spare");
    int updates = 0;
    // Shared by the tweens that are to be stopped; the killer does not count, so the totals tell
    // how many of the others still step.
    auto count = [&] { ++updates; };
    auto nothing = [] { return 0.0f; };
    auto ignore = [](float) {};
    // Made first, so it steps first and can destroy the victim within the same tween phase.
    bool strike = false;
    // The flag makes it strike once, in the step chosen below, and not during the steps that get
    // the other tweens going.
    Tween killer = Tweens::LocalMoveX(t, 1.0f, 1.0f).OnUpdate([&] {
        if (strike) {
            world.Destroy(victim);
            strike = false;
        }
    });
    Tween inPhase = Tweens::LocalMoveX(victim.transform(), 1.0f, 1.0f).OnUpdate(count);
    Tween retargeted = Tweens::To(nothing, ignore, 1.0f, 1.0f).OnUpdate(count);
    Tween reowned = Tweens::To(nothing, ignore, 1.0f, 1.0f).OnUpdate(count);
    Tween ownerDies = Tweens::To(nothing, ignore, 1.0f, 1.0f).SetOwner(&owner).OnUpdate(count);
    // The tween of the second step is not playing yet when its object goes.
    Sequence seq = Tweens::Sequence()
                       .Append(Tweens::LocalMoveX(spare.transform(), 1.0f, 1.0f))
                       .Append(Tweens::LocalMoveX(sequenced.transform(), 1.0f, 1.0f))
                       .OnUpdate(count);
    Advance(0.25f);
    ASSERT_TRUE(inPhase && retargeted && reowned && ownerDies && seq);

    // Nothing dies in this frame: only the new objects can tell.
    retargeted.SetTarget(&gone);
    reowned.SetOwner(&gone);
    updates = 0;
    Advance(FRAME);
    // The three are inPhase, ownerDies and the sequence; the two tweens given the dead object stop
    // before their callbacks.
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(retargeted);
    EXPECT_FALSE(reowned);

    // Two objects are destroyed between steps and the victim in the middle of the tween phase.
    // None of the tweens tied to them may call back, not even the sequence, whose running first
    // step still has a living target.
    strike = true;
    world.Destroy(owner);
    world.Destroy(sequenced);
    updates = 0;
    Advance(FRAME);
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(inPhase) << "destroyed by an earlier tween's callback in the same phase";
    EXPECT_FALSE(ownerDies);
    EXPECT_FALSE(seq);
    EXPECT_TRUE(killer);
}

TEST_F(TweenTest, ByTargetCallsFindTopLevelTweensOfThatTarget) {
    Entity& other = world.CreateEntity("other");
    Holder& holder = other.AddComponent<Holder>();
    int completions = 0;
    Tweens::LocalMoveX(t, 4.0f, 1.0f).OnComplete([&] { ++completions; });
    Tweens::Scale(t, 2.0f, 1.0f).OnComplete([&] { ++completions; });
    Tween others = Tweens::LocalMoveX(other.transform(), 4.0f, 1.0f);
    // The getter tween has no target by itself; SetTarget makes it findable by the component. A
    // component and the transform of its entity are different targets, so ending one's tweens
    // leaves the other's running.
    Tween tagged = Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).SetTarget(&holder);
    Sequence seq = Tweens::Sequence().Append(Tweens::LocalMoveY(t, 3.0f, 1.0f));
    Advance(0.25f);

    EXPECT_EQ(Tweens::CountOf(&t), 2) << "the tween inside the sequence is reached through the sequence";
    // Passing false jumps to the end values without running the completion callbacks, and the
    // result is the number of tweens reached.
    EXPECT_EQ(Tweens::CompleteAll(&t, false), 2);
    EXPECT_EQ(t.localPosition().x, 4.0f);
    EXPECT_EQ(t.localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(seq);
    EXPECT_TRUE(others);

    EXPECT_EQ(Tweens::KillAll(&holder), 1);
    EXPECT_FALSE(tagged);
    EXPECT_EQ(Tweens::KillAll(&other.transform(), true), 1);
    EXPECT_EQ(other.transform().localPosition().x, 4.0f) << "killing with complete completes";
    // Null matches nothing, though the sequence is still running.
    EXPECT_EQ(Tweens::KillAll(nullptr), 0);
}

TEST_F(TweenTest, HandlesToRemovedTweensStayEmptyWhenTheirSlotIsReused) {
    Tween first = Tweens::LocalMoveX(t, 1.0f, 1.0f);
    first.Kill();
    Tween second = Tweens::LocalMoveY(t, 1.0f, 1.0f);
    // The index alone does not identify a tween: both handles have the same one and must still
    // compare as different, so that late calls through the first cannot touch the second.
    EXPECT_EQ(first.id().index, second.id().index) << "the slot is reused";
    EXPECT_FALSE(first);
    first.Kill();
    first.Complete();
    EXPECT_TRUE(second) << "the stale handle reaches nothing";
    EXPECT_NE(first, second);

    World other(TestWorldOptions());
    EXPECT_FALSE(second) << "a handle of another World's manager reads as empty";
}

// The handle is assigned before the first step, so the callback, which holds it by reference,
// finds its own tween in it. Ending a tween from inside its own update must leave the step under
// way able to finish.
TEST_F(TweenTest, CallbacksMayKillOrCompleteTheirOwnTween) {
    int completions = 0;
    Tween self;
    self = Tweens::LocalMoveX(t, 10.0f, 1.0f)
               .SetEase(Ease::Linear)
               .OnUpdate([&] { self.Kill(); })
               .OnComplete([&] { ++completions; });
    Advance(0.25f);
    EXPECT_FALSE(self);
    // One frame of 1/16 s moves 10 / 16 = 0.625; the value is written before the callback runs.
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.625f) << "killed by its first update";
    EXPECT_EQ(completions, 0);

    Tween finishing;
    finishing = Tweens::LocalMoveY(t, 10.0f, 1.0f).OnUpdate([&] { finishing.Complete(); }).OnComplete([&] {
        ++completions;
    });
    // Complete runs the update callback as well, so the callback can be entered again from within
    // itself; the completion must still be counted once.
    Advance(FRAME);
    EXPECT_FALSE(finishing);
    EXPECT_FLOAT_EQ(t.localPosition().y, 10.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ATweenMadeInTheTweenPhaseFirstMovesInTheNextFrame) {
    Tween later;
    // Lasting a single frame, this tween completes in the first step, so its callback makes the
    // new tween in the middle of the tween phase. The new one waits for the next frame, where it
    // moves 16 / 16 = 1.
    Tweens::LocalMoveY(t, 1.0f, FRAME).OnComplete([&] {
        later = Tweens::LocalMoveX(t, 16.0f, 1.0f).SetEase(Ease::Linear);
    });
    world.Step(FRAME);
    EXPECT_TRUE(later);
    EXPECT_EQ(t.localPosition().x, 0.0f);
    world.Step(FRAME);
    EXPECT_FLOAT_EQ(t.localPosition().x, 1.0f);
}

// Records the body's x in its frame and after-frame hooks, and starts a tween in its first frame.
class PhaseProbe : public Component {
public:
    std::vector<float> frameX;
    std::vector<float> afterX;
    void OnFrame() override {
        // The empty list marks the first frame, so this test has to come before the push below.
        if (frameX.empty()) {
            Tweens::LocalMoveX(transform(), 16.0f, 1.0f).SetEase(Ease::Linear);
        }
        frameX.push_back(transform().localPosition().x);
    }
    void OnAfterFrame() override { afterX.push_back(transform().localPosition().x); }
};

TEST_F(TweenTest, TweensAdvanceBetweenTheFrameAndAfterFrameHooksWhateverTheActiveState) {
    PhaseProbe& probe = body.AddComponent<PhaseProbe>();
    world.Step(FRAME);
    world.Step(FRAME);
    // The tween moves one unit per frame. The frame hook sees the value from before the tween
    // phase and the after-frame hook the one from behind it, so the two lists are one step apart.
    EXPECT_EQ(probe.frameX, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(probe.afterX, (std::vector<float>{1.0f, 2.0f})) << "made in OnFrame, it moves in that frame";
    // Switching the entity off does not pause its tween.
    body.SetActive(false);
    world.Step(FRAME);
    EXPECT_FLOAT_EQ(t.localPosition().x, 3.0f);
}

TEST_F(TweenTest, OptionsThatComeTooLateAreRefusedWithAWarning) {
    LogCapture log;
    Tween tween = Tweens::LocalMoveX(t, 1.0f, 1.0f);
    // One frame without a delay is enough to start the tween, after which its delay and loops are
    // fixed. Each refused option logs its own warning and changes nothing, so the duration stays
    // at one second.
    Advance(FRAME);
    tween.SetDelay(1.0f).SetLoops(3);
    EXPECT_EQ(log.warnings().size(), 2u);
    EXPECT_TRUE(log.Contains("has already started"));
    EXPECT_EQ(tween.Duration(), 1.0);
}

// No fixture is used here, so there is no World to hold a tween. Option calls and Complete on the
// empty handle must do nothing, so that a chain written for a real tween needs no check in
// between.
TEST(TweenWithoutWorldTest, MakingATweenWithoutAWorldIsReportedAndGivesAnEmptyHandle) {
    LogCapture log;
    float f = 0.0f;
    Tween tween = Tweens::To([&] { return f; }, [&](float x) { f = x; }, 1.0f, 1.0f);
    EXPECT_FALSE(tween);
    EXPECT_FALSE(Tweens::Sequence());
    EXPECT_TRUE(log.Contains("no running World"));
    tween.SetEase(Ease::Linear).Complete();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(TweenRecordTest, FloorMatchesTheLibraryToTheBit) {
    // The list has both zeros, the double just below 3, negative values, which round away from
    // zero, infinities, and numbers so large that they are already whole and must come back
    // unchanged.
    for (double x : {0.0, -0.0, 1e-300, 0.5, 1.0, 2.9999999999999996, 3.0, 1e15 + 0.5, 4.5e18, 4.7e18, 1e300,
                     -0.25, -1.0, -7.5, double(INFINITY), -double(INFINITY)}) {
        const double want = std::floor(x);
        const double got = TweenRecord::Floor(x);
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal. NaN is checked apart
        // below, because it may carry differing bits.
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << x;
    }
    EXPECT_TRUE(std::isnan(TweenRecord::Floor(NAN)));
}

} // namespace
