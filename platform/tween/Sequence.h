#pragma once
// Handle to a sequence: a flat list of steps on one timeline, built fluently before it first
// plays (Tweens::Sequence() makes one):
//
//   Sequence seq = Tweens::Sequence()
//                      .AppendInterval(delay)
//                      .Append(Tweens::Move(coin, goal, 0.5f).SetEase(Ease::InQuad))
//                      .Append(Tweens::Scale(coin, 0.0f, 0.5f).SetEase(Ease::InBack))
//                      .OnComplete(onArrive);
//
// Append places a tween after the current end, Join at the start of the step added last, Insert
// at a time; a tween's own delay shifts it further. Intervals and callbacks are steps too. A
// tween added to a sequence is played only by it: each reads its start values once, when the
// sequence first reaches it, and a Restart loop of the sequence rewinds every tween to those
// values. Callback steps fire when the timeline crosses them, once per loop. A sequence eases
// linearly unless given an ease, and loops, delays, completes and dies like a tween; it dies
// silently when an object one of its tweens drives is destroyed.
//
// Steps added after the sequence has started playing, sequences added to sequences and tweens
// that already play are refused with a warning.

#include "platform/tween/Tween.h"
#include "platform/tween/TweenHandle.h"

class Sequence : public TweenHandle<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : TweenHandle(id) {}

    Sequence Append(Tween tween) const;
    Sequence Join(Tween tween) const;
    Sequence Insert(float at, Tween tween) const;
    Sequence AppendInterval(float seconds) const;
    Sequence AppendCallback(Callback callback) const;
    Sequence JoinCallback(Callback callback) const;
    Sequence InsertCallback(float at, Callback callback) const;

    // A sequence may be stored wherever a tween handle is kept.
    operator Tween() const { return Tween(id_); }
};
