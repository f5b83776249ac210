/*
 * Plays sequences of tweens, pauses and callbacks on a stepped clock and checks values and
 * callback order at chosen times. Steps are placed while the sequence is built, and once it has
 * begun to play further steps are refused. The fixture's calls vector records callbacks in the
 * order they fire, and the transform t shows where the tweens have got to. Handles turn false once
 * their tween or sequence has ended or been removed. Many times are multiples of 1/16 s, so they
 * fall exactly on frames.
 */
#include "TweenFixture.h"
#include "platform/Log.h"

#include <string>
#include <vector>

namespace {

class SequenceTest : public TweenTest {
protected:
    std::vector<std::string> calls;
    // Builds a callback that appends its text to calls. The text is copied into it, but the
    // fixture is held by pointer and must outlive the sequence.
    Callback Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

TEST_F(SequenceTest, AppendFollowsTheEndAndJoinStartsWithTheStepAddedLast) {
    Sequence seq = Tweens::Sequence()
                       .Append(Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear))
                       .Join(Tweens::LocalMoveY(t, 5.0f, 0.5f).SetEase(Ease::Linear))
                       .Append(Tweens::LocalMoveX(t, 20.0f, 1.0f).SetEase(Ease::Linear))
                       .AppendInterval(0.5f)
                       .AppendCallback(Note("end"))
                       .OnComplete(Note("complete"));
    // The joined move runs beside the first and is shorter, so it adds nothing: 1 + 1 + 0.5 = 2.5.
    EXPECT_DOUBLE_EQ(seq.Duration(), 2.5);
    Advance(0.25f);
    EXPECT_EQ(t.localPosition(), Vector3(2.5f, 2.5f, 0));
    Advance(0.25f);
    EXPECT_EQ(t.localPosition(), Vector3(5, 5, 0));
    Advance(1.0f);
    EXPECT_EQ(t.localPosition(), Vector3(15, 5, 0)) << "the second move started from where the first ended";
    // Brings the clock to 2.4375 s, one frame short of the end, so the next frame must fire both
    // callbacks.
    Advance(0.9375f);
    EXPECT_TRUE(calls.empty());
    Advance(FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"end", "complete"}));
    EXPECT_FALSE(seq);
    // More time after the end must not fire anything again.
    Advance(1.0f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SequenceTest, InsertPlacesAtATimeAndATweensDelayShiftsItFurther) {
    Tweens::Sequence()
        .Insert(1.0f, Tweens::LocalMoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear))
        .Insert(0.0f, Tweens::LocalMoveY(t, 1.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f))
        .InsertCallback(0.5f, Note("half"));
    Advance(0.375f);
    // The y move is placed at 0 but delayed to 0.25 s. At 0.375 s it has run 0.125 of its 0.5 s, a
    // quarter of the way.
    EXPECT_EQ(t.localPosition(), Vector3(0, 0.25f, 0));
    EXPECT_TRUE(calls.empty());
    // Lands exactly on 0.5 s: a callback fires when its time is reached, not just when it is
    // passed.
    Advance(0.125f);
    EXPECT_EQ(calls, std::vector<std::string>{"half"});
    Advance(0.75f);
    EXPECT_EQ(t.localPosition(), Vector3(0.5f, 1, 0));
}

TEST_F(SequenceTest, CallbackStepsFireOncePerLoopEvenWhenAFrameCrossesSeveralLoops) {
    // A frame of 0.0625 s spans about three loops of 0.02 s, so callbacks in loops that begin and
    // end within one frame must still be counted, whatever the loop type.
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo, LoopType::Incremental}) {
        calls.clear();
        Tweens::Sequence()
            .AppendInterval(0.02f)
            .InsertCallback(0.0f, Note("start"))
            .InsertCallback(0.01f, Note("middle"))
            .AppendCallback(Note("end"))
            .SetLoops(7, type)
            .OnComplete(Note("complete"));
        // 0.14 s of sequence in three frames of 1/16 s.
        Advance(3 * FRAME);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), 7);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "middle"), 7);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "end"), 7);
        EXPECT_EQ(calls.back(), "complete");
    }
}

TEST_F(SequenceTest, CallbacksRunInTimelineOrderForwardAndBackward) {
    Tweens::Sequence()
        .AppendCallback(Note("a"))
        .AppendInterval(0.25f)
        .AppendCallback(Note("b"))
        .AppendInterval(0.25f)
        .AppendCallback(Note("c"))
        .SetLoops(2, LoopType::Yoyo);
    Advance(1.0f);
    // The second loop runs backward from the turning point, so c fires twice in a row: once as the
    // end of the first loop and once as the start of the second.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "c", "b", "a"}));
}

TEST_F(SequenceTest, RestartLoopsStartAgainFromTheValuesTheSequenceBeganWith) {
    // A pulse: grow to 1.2, shrink to 0.8, rest; 2.3 s per loop.
    t.SetLocalScale({1, 1, 1});
    Tweens::Sequence()
        .Append(Tweens::Scale(t, 1.2f, 0.3f).SetEase(Ease::Linear))
        .Append(Tweens::Scale(t, 0.8f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(1.5f)
        .SetLoops(-1);
    struct Row {
        float time;
        float scale;
    };
    // Sampled on 1/16 s frames across three loops.
    const Row rows[] = {{0.1875f, 1.125f},
                        {0.5f, 1.04f},
                        {2.25f, 0.8f},
                        {2.4375f, 1.0f + 0.2f * 0.1375f / 0.3f},
                        {4.8125f, 1.0f + 0.2f * 0.2125f / 0.3f}};
    float clock = 0.0f;
    for (const Row& row : rows) {
        // Advance takes a span while the rows hold absolute times, so the time already played is
        // subtracted.
        Advance(row.time - clock);
        clock = row.time;
        EXPECT_NEAR(t.localScale().x, row.scale, 1e-4f) << "at " << row.time;
    }
}

TEST_F(SequenceTest, YoyoSequencePlaysItsStepsBack) {
    t.SetLocalScale({1.3f, 1.3f, 1.3f});
    float alpha = 0.5f;
    Tweens::Sequence()
        .Append(Tweens::Scale(t, 1.0f, 0.5f).SetEase(Ease::Linear))
        .Join(
            Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.5f).SetEase(Ease::Linear))
        .SetLoops(-1, LoopType::Yoyo);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.15f);
    EXPECT_FLOAT_EQ(alpha, 0.75f);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.3f);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    // The third loop runs forward again: 0.125 of 0.5 s takes alpha from 0.5 to 0.625.
    Advance(0.125f);
    EXPECT_FLOAT_EQ(alpha, 0.625f);
}

TEST_F(SequenceTest, IncrementalLoopsCarryOnFromWhereTheLastEnded) {
    Tween seq = Tweens::Sequence()
                    .Append(Tweens::LocalMoveX(t, 1.0f, 0.5f).SetRelative().SetEase(Ease::Linear))
                    .AppendInterval(0.5f)
                    .SetLoops(3, LoopType::Incremental);
    // One loop lasts 1 s with its pause. At 1.25 s the second loop is halfway through its move and
    // builds on the first: 1 + 0.5 = 1.5.
    Advance(1.25f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 1.5f);
    Advance(2.0f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 3.0f);
    EXPECT_FALSE(seq);
}

TEST_F(SequenceTest, NestedTweensReadTheirStartWhenTheSequenceReachesThem) {
    Tweens::Sequence().AppendInterval(0.5f).Append(
        Tweens::LocalMoveX(t, 1.0f, 0.5f).SetRelative().SetEase(Ease::Linear));
    Advance(0.25f);
    // Moved during the pause, before the tween begins. It must start from 5 and be halfway at 0.75
    // s, giving 5.5. A start read while building would give 0.5.
    t.SetLocalPosition({5, 0, 0});
    Advance(0.5f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 5.5f);
}

TEST_F(SequenceTest, CompleteRunsTheRemainingCallbacksInOrderAndSetsTheEndValues) {
    for (bool withCallbacks : {true, false}) {
        calls.clear();
        Entity& e = world.CreateEntity("e");
        Sequence seq = Tweens::Sequence()
                           .AppendCallback(Note("first"))
                           .Append(Tweens::LocalMoveX(e.transform(), 2.0f, 1.0f))
                           .AppendCallback(Note("second"))
                           .Append(Tweens::LocalMoveX(e.transform(), 3.0f, 1.0f).SetRelative())
                           .AppendCallback(Note("third"))
                           .OnUpdate(Note("update"))
                           .OnComplete(Note("complete"));
        Advance(0.5f);
        // Drops "first", which has fired by now, so calls holds just what Complete sets off.
        calls.clear();
        seq.Complete(withCallbacks);
        // The relative move has not begun when Complete is called, yet it must build on the end
        // value of the first move: 2 + 3 = 5.
        EXPECT_FLOAT_EQ(e.transform().localPosition().x, 5.0f);
        if (withCallbacks) {
            EXPECT_EQ(calls, (std::vector<std::string>{"second", "third", "update", "complete"}));
        } else {
            // Without callbacks both the callback steps and OnComplete are left out, but the
            // update hook still runs.
            EXPECT_EQ(calls, std::vector<std::string>{"update"});
        }
        EXPECT_FALSE(seq);
        world.Destroy(e);
    }
}

TEST_F(SequenceTest, CompletingAnEndlessSequenceEndsItsCurrentLoop) {
    Sequence seq = Tweens::Sequence()
                       .Append(Tweens::LocalMoveX(t, 1.0f, 1.0f).SetRelative())
                       .SetLoops(-1, LoopType::Incremental);
    // This stops in the middle of the third loop. There is no last loop to jump to, so Complete
    // finishes the current one: 3 * 1 = 3.
    Advance(2.5f);
    seq.Complete();
    EXPECT_FLOAT_EQ(t.localPosition().x, 3.0f);
}

TEST_F(SequenceTest, ASequenceOfCallbacksAloneFiresThemInOrderOnItsFirstStep) {
    Tween seq = Tweens::Sequence().AppendCallback(Note("sound")).AppendCallback(Note("vibration"));
    // Building the sequence fires nothing, even though it has no length. It takes a step of the
    // world to run the callbacks.
    EXPECT_TRUE(calls.empty());
    world.Step(FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"sound", "vibration"}));
    EXPECT_FALSE(seq);
}

TEST_F(SequenceTest, ASequenceDiesQuietlyWithAnObjectItDrives) {
    LogCapture log;
    Entity& coin = world.CreateEntity("coin");
    Sequence seq = Tweens::Sequence()
                       .AppendInterval(0.5f)
                       .Append(Tweens::Move(coin.transform(), {3, 0, 0}, 0.5f))
                       .AppendCallback(Note("arrived"))
                       .OnComplete(Note("paid"));
    Advance(0.25f);
    // The coin goes away during the pause, before its move has begun. The sequence must still end,
    // with neither callbacks nor a warning.
    world.Destroy(coin);
    Advance(1.0f);
    EXPECT_FALSE(seq);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(SequenceTest, KillStopsEverythingWhereItStands) {
    Sequence seq = Tweens::Sequence()
                       .Append(Tweens::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear))
                       .AppendCallback(Note("end"))
                       .OnComplete(Note("complete"));
    Advance(0.5f);
    seq.Kill();
    Advance(1.0f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.5f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SequenceTest, ACallbackStepMayKillItsSequence) {
    // Declared on its own first, because the callback captures it by reference and needs the
    // handle assigned below. The callback runs no earlier than the world step, when the handle is
    // in place.
    Sequence seq;
    seq = Tweens::Sequence()
              .AppendCallback([&] { seq.Kill(); })
              .AppendCallback(Note("after"))
              .OnComplete(Note("complete"));
    world.Step(FRAME);
    EXPECT_FALSE(seq);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SequenceTest, ADelayedSequenceWaitsOnceAndItsTweensAreControlledOnlyThroughIt) {
    LogCapture log;
    Tween inner = Tweens::LocalMoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear);
    Sequence seq = Tweens::Sequence().Append(inner).SetDelay(0.5f).SetLoops(2);
    // Once the tween belongs to a sequence, direct control is refused: each of these two calls
    // logs a warning and leaves the tween as it was.
    inner.Kill();
    inner.Complete();
    EXPECT_EQ(log.warnings().size(), 2u);
    EXPECT_TRUE(inner);
    Advance(0.75f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.5f);
    // Now at 1.25 s: 0.5 s of delay, a full loop of 0.5 s, and half of the second. A repeated
    // delay would still be waiting here.
    Advance(0.5f);
    EXPECT_FLOAT_EQ(t.localPosition().x, 0.5f) << "the delay comes before the first loop only";
    Advance(0.25f);
    EXPECT_FALSE(seq);
    EXPECT_FALSE(inner) << "removed with its sequence";
}

TEST_F(SequenceTest, MisuseIsRefusedWithAWarning) {
    LogCapture log;
    Tween playing = Tweens::LocalMoveX(t, 1.0f, 1.0f);
    Sequence started = Tweens::Sequence().AppendInterval(1.0f);
    Tween endless = Tweens::LocalMoveY(t, 1.0f, 0.5f).SetLoops(-1);
    // One step makes the three above count as started. The sequence called fresh is created
    // afterwards and the world is not stepped again, so it stays open for new steps.
    world.Step(FRAME);

    Sequence fresh = Tweens::Sequence();
    fresh.Append(playing);
    EXPECT_TRUE(log.Contains("already started playing"));
    fresh.Append(started);
    EXPECT_TRUE(log.Contains("do not nest"));
    started.Append(Tweens::LocalMoveZ(t, 1.0f, 1.0f));
    started.AppendCallback(Note("late"));
    EXPECT_TRUE(log.Contains("the sequence has already started playing"));
    fresh.Append(Tween());
    EXPECT_TRUE(log.Contains("empty or already removed"));

    // Unlike the refused steps, an endless tween is accepted but cut to a single loop, since it
    // would otherwise give the sequence no end.
    Tween looping = Tweens::ScaleX(t, 2.0f, 0.5f).SetLoops(-1);
    fresh.Append(looping);
    EXPECT_TRUE(log.Contains("plays one loop"));
    // Just the 0.5 s of the accepted tween: the three refused steps added no time.
    EXPECT_DOUBLE_EQ(fresh.Duration(), 0.5);
    Sequence other = Tweens::Sequence().Append(looping);
    EXPECT_TRUE(log.Contains("already in a sequence"));
    // A tween can belong to one sequence at a time, so the second one stays empty.
    EXPECT_DOUBLE_EQ(other.Duration(), 0.0);
    EXPECT_TRUE(endless);
}

} // namespace
