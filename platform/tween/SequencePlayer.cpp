#include "platform/tween/SequencePlayer.h"

#include <algorithm>
#include <cmath>

double SequencePlayer::InnerAt(const TweenRecord& seq, int64_t loop, double t) const {
    bool backward = seq.loopType == LoopType::Yoyo && loop % 2 == 1;
    double u = backward ? 1.0 - t : t;
    // Kept in double when linear, so steps and callbacks land on their exact times.
    if (seq.ease == Ease::Linear) {
        return static_cast<double>(seq.duration) * u;
    }
    return static_cast<double>(seq.duration) * Easing::Evaluate(seq.ease, static_cast<float>(u));
}

void SequencePlayer::Play(TweenRecord& seq, double time, bool callbacks, bool& finished) {
    double d = seq.duration;
    int64_t loop = 0;
    double t = 1.0;
    finished = false;
    if (d <= 0.0 || (seq.loops >= 0 && time >= d * seq.loops)) {
        loop = seq.loops > 0 ? seq.loops - 1 : 0;
        finished = true;
    } else {
        loop = static_cast<int64_t>(TweenRecord::Floor(time / d));
        t = (time - static_cast<double>(loop) * d) / d;
    }
    MoveToLoop(seq, loop, t, callbacks);
}

void SequencePlayer::Complete(TweenRecord& seq, bool callbacks) {
    // An endless sequence ends the loop it is in.
    int64_t last = seq.loops >= 0 ? std::max(0, seq.loops - 1) : seq.loop;
    MoveToLoop(seq, last, 1.0, callbacks);
}

bool SequencePlayer::MoveToLoop(TweenRecord& seq, int64_t loop, double t, bool callbacks) {
    if (!seq.loopEntered) {
        EnterLoop(seq, seq.loop);
    }
    while (seq.loop < loop) {
        if (!MoveInner(seq, InnerAt(seq, seq.loop, 1.0), callbacks)) {
            return false;
        }
        // A restart rewinds to the values the tweens read when the sequence first reached them.
        if (seq.loopType == LoopType::Restart && !Rewind(seq)) {
            return false;
        }
        EnterLoop(seq, seq.loop + 1);
    }
    return MoveInner(seq, InnerAt(seq, seq.loop, t), callbacks);
}

void SequencePlayer::EnterLoop(TweenRecord& seq, int64_t loop) {
    seq.loop = loop;
    seq.loopEntered = true;
    seq.freshLoop = true;
    seq.inner = InnerAt(seq, loop, 0.0);
    bool backward = seq.loopType == LoopType::Yoyo && loop % 2 == 1;
    if (!backward) {
        for (const SequenceStep& step : seq.steps) {
            if (step.child != TweenRecord::NO_CHILD) {
                At(step.child).touched = false;
            }
        }
    }
}

bool SequencePlayer::MoveInner(TweenRecord& seq, double to, bool callbacks) {
    const double from = seq.inner;
    const bool inclusive = seq.freshLoop;
    const bool forward = to >= from;
    const double increments = seq.loopType == LoopType::Incremental ? static_cast<double>(seq.loop) : 0.0;
    seq.freshLoop = false;
    seq.inner = to;
    // Steps are sorted by start time and not changed once the sequence plays.
    const size_t n = seq.steps.size();
    for (size_t j = 0; j < n; ++j) {
        SequenceStep& step = seq.steps[forward ? j : n - 1 - j];
        double at = step.at;
        if (forward && at > to) {
            // Sorted: going forward, nothing from here on has been reached yet.
            break;
        }
        if (step.child == TweenRecord::NO_CHILD) {
            bool crossed = forward ? (at > from || (inclusive && at >= from)) && at <= to
                                   : (at < from || (inclusive && at <= from)) && at >= to;
            if (crossed && callbacks) {
                step.callback.Invoke();
                if (seq.killRequested) {
                    return false;
                }
            }
            continue;
        }
        TweenRecord& child = At(step.child);
        if (!forward && !child.started) {
            continue;
        }
        double local = std::clamp(to - at, 0.0, static_cast<double>(step.length));
        if (child.touched && child.local == local) {
            continue;
        }
        const double shift = increments != 0.0 ? increments * child.NetChange() : 0.0;
        if (!ApplyChild(seq, child, local, shift, forward, callbacks)) {
            return false;
        }
    }
    return true;
}

bool SequencePlayer::ApplyChild(TweenRecord& seq, TweenRecord& child, double local, double increments,
                                bool forward, bool callbacks) {
    if (!child.Alive()) {
        // Silent death: the whole sequence goes, without callbacks.
        seq.killRequested = true;
        return false;
    }
    if (!child.started) {
        child.ReadStart();
    }
    double length = child.PlayLength();
    bool wasAtEnd = child.touched && child.local >= length;
    child.ApplyAt(local, increments);
    child.local = local;
    child.touched = true;
    child.onUpdate.Invoke();
    if (forward && callbacks && !wasAtEnd && local >= length && !seq.killRequested) {
        child.onComplete.Invoke();
    }
    return !seq.killRequested;
}

bool SequencePlayer::Rewind(TweenRecord& seq) {
    // Latest first, so where several tweens drive one value the earliest one's start wins.
    for (auto it = seq.steps.rbegin(); it != seq.steps.rend(); ++it) {
        if (it->child == TweenRecord::NO_CHILD) {
            continue;
        }
        TweenRecord& child = At(it->child);
        if (!child.started) {
            continue;
        }
        if (!child.Alive()) {
            seq.killRequested = true;
            return false;
        }
        child.ApplyAt(0.0, 0.0);
        child.local = 0.0;
        child.touched = false;
    }
    return true;
}
