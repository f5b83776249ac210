#pragma once
// What Tween and Sequence handles share: fluent options and control of one tween record.
// A handle is a small value (copy it freely); it reads as empty once its tween has completed or
// been killed, and every call on an empty handle does nothing. The options return the handle so
// a tween is set up in one expression:
//
//   Tween t = Tweens::LocalMoveY(body, 0.0f, 0.5f).SetEase(Ease::InOutSine).SetDelay(0.2f);
//
// Options are meant to be given when the tween is made: delay and relative mode are read when
// it starts, and a tween inside a sequence takes its timing from the moment it was added.

#include "core/Action.h"
#include "core/Object.h"
#include "platform/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenRecord.h"
#include "platform/tween/TweenTypes.h"

#include <string>

template <class Self> class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(TweenId id) : id_(id) {}

    TweenId id() const { return id_; }
    // Not yet completed or killed.
    bool IsActive() const { return Record() != nullptr; }
    explicit operator bool() const { return IsActive(); }
    // Past its delay and moving (for a tween inside a sequence: reached by it).
    bool IsPlaying() const {
        const TweenRecord* r = Record();
        return r != nullptr && r->started;
    }
    // One loop's length, or every loop's (infinite when looping forever).
    double Duration(bool includeLoops = true) const {
        const TweenRecord* r = Record();
        if (r == nullptr) {
            return 0.0;
        }
        return includeLoops ? r->PlayLength() : static_cast<double>(r->duration);
    }

    Self SetEase(Ease ease) const {
        if (TweenRecord* r = Record()) {
            r->ease = ease;
        }
        return Me();
    }
    // Seconds to wait before the first loop.
    Self SetDelay(float seconds) const {
        if (TweenRecord* r = Timing("SetDelay")) {
            r->delay = seconds > 0.0f ? seconds : 0.0f;
        }
        return Me();
    }
    // `loops` plays (-1: forever; 0 counts as 1).
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        if (TweenRecord* r = Timing("SetLoops")) {
            r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
            r->loopType = type;
        }
        return Me();
    }
    // The end value is a change from the start value (end = start + value).
    Self SetRelative(bool relative = true) const {
        if (TweenRecord* r = Record()) {
            r->relative = relative;
        }
        return Me();
    }
    // Advance by real time, whatever the time scale.
    Self SetUnscaled(bool unscaled = true) const {
        if (TweenRecord* r = Record()) {
            r->unscaled = unscaled;
        }
        return Me();
    }
    // The object the by-target calls find this tween under; its death kills the tween.
    Self SetTarget(const Object* target) const {
        if (TweenRecord* r = Record()) {
            r->SetTarget(target != nullptr ? target->id() : ObjectId{});
        }
        return Me();
    }
    // An object whose death kills the tween (say, the one a getter and setter reach into),
    // without making it a look-up target.
    Self SetOwner(const Object* owner) const {
        if (TweenRecord* r = Record()) {
            r->SetOwner(owner != nullptr ? owner->id() : ObjectId{});
        }
        return Me();
    }
    // Called after every step that moved the value.
    Self OnUpdate(Callback callback) const {
        if (TweenRecord* r = Record()) {
            r->onUpdate = std::move(callback);
        }
        return Me();
    }
    Self OnComplete(Callback callback) const {
        if (TweenRecord* r = Record()) {
            r->onComplete = std::move(callback);
        }
        return Me();
    }

    // Jumps to the end state at once (reading the start values first if it has not started),
    // runs the update callback and, with callbacks, the completion callback (a sequence also runs
    // its remaining callback steps), then removes the tween.
    void Complete(bool withCallbacks = true) const {
        if (TweenManager* m = Manager()) {
            m->Complete(id_, withCallbacks);
        }
    }
    // Stops where it stands and removes the tween, with no callbacks; with `complete`, completes
    // it with callbacks instead.
    void Kill(bool complete = false) const {
        if (TweenManager* m = Manager()) {
            if (complete) {
                m->Complete(id_, true);
            } else {
                m->Kill(id_);
            }
        }
    }

    // Nothing can see what it drives (its object is switched off), or it can again: an endless
    // tween without callbacks then rests until shown, and is shown exactly where it would have
    // been had it run all along.
    void SetHidden(bool hidden) const {
        if (TweenManager* m = Manager()) {
            m->Hide(id_, hidden);
        }
    }

    bool operator==(const TweenHandle& o) const { return id_ == o.id_; }

protected:
    TweenRecord* Record() const { return TweenManager::Lookup(id_); }
    TweenManager* Manager() const { return TweenManager::Current(); }
    TweenRecord* Timing(const char* option) const {
        TweenRecord* r = Record();
        if (r == nullptr) {
            return nullptr;
        }
        if (r->nested || r->begun) {
            Log::Warning(std::string(option) + " ignored: the tween " +
                         (r->nested ? "is already in a sequence" : "has already started"));
            return nullptr;
        }
        return r;
    }
    Self Me() const { return Self(id_); }

    TweenId id_;
};
