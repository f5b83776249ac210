/*
 * Keeps two independent countdown slots, each a counter with a Callback, and ticks both in
 * OnFrame. A slot counts as pending while its Callback is set; the counter alone means nothing.
 */
#include "template/DelayManager.h"

#include "platform/Entity.h"
#include "platform/World.h"

namespace TamberTemplate {

void DelayManager::OnCreate() {
    if (instance) {
        world().Destroy(*this);
        return;
    }
    instance = this;
    world().KeepAcrossLoads(entity());
}

void DelayManager::OnFrame() {
    if (onCompleteWithDuration) {
        // Checked before the countdown, so a tick never fires a Callback whose target is gone.
        if (!onCompleteWithDuration.IsTargetAlive()) {
            CancelDuration();
        } else {
            duration -= world().time().deltaTime;
            // A delay of 0.05 s with frames of 0.02 s goes 0.03, 0.01, -0.01 and fires on the
            // third frame; the overshoot is not carried over.
            if (duration <= 0.0f) {
                OnDurationEnd();
            }
        }
    }
    // This slot is tested after the seconds slot has fired, so a one-frame delay set from a
    // seconds Callback is counted down and fires within the same OnFrame.
    if (onCompleteWithFrameCount) {
        if (!onCompleteWithFrameCount.IsTargetAlive()) {
            CancelFrameCount();
        } else {
            frameCount -= 1;
            if (frameCount <= 0) {
                OnFrameCountEnd();
            }
        }
    }
}

void DelayManager::Delay(float _duration, Callback _onComplete) {
    duration = _duration;
    onCompleteWithDuration = std::move(_onComplete);
}

// The name settles the unit: Delay(1, ...) with an int picks the frames overload, while this call
// takes the same 1 as one second.
void DelayManager::DelayWithDuration(float _duration, Callback _onComplete) {
    Delay(_duration, std::move(_onComplete));
}

void DelayManager::Delay(int _frameCount, Callback _onComplete) {
    // The count is lowered before it is tested, so 0 and 1 both fire on the next tick.
    frameCount = _frameCount;
    onCompleteWithFrameCount = std::move(_onComplete);
}

void DelayManager::DelayWithFrameCount(int _frameCount, Callback _onComplete) {
    Delay(_frameCount, std::move(_onComplete));
}

void DelayManager::CancelDuration() {
    onCompleteWithDuration = nullptr;
    duration = 0.0f;
}

void DelayManager::CancelFrameCount() {
    onCompleteWithFrameCount = nullptr;
    frameCount = 0;
}

void DelayManager::CancelAll() {
    CancelDuration();
    CancelFrameCount();
}

void DelayManager::OnDurationEnd() {
    // Taken out of the slot first: the Callback may set a new delay, which must not overwrite
    // the Callback while it runs (and is cleared below all the same).
    Callback done = std::move(onCompleteWithDuration);
    onCompleteWithDuration = nullptr;
    done.Invoke();
    CancelDuration();
}

// Same order as OnDurationEnd. Only the frames slot is cleared afterwards, so a seconds delay set
// from this Callback survives.
void DelayManager::OnFrameCountEnd() {
    Callback done = std::move(onCompleteWithFrameCount);
    onCompleteWithFrameCount = nullptr;
    done.Invoke();
    CancelFrameCount();
}

void DelayManager::Describe(TypeBuilder<DelayManager>&) {}

static ComponentRegistration<DelayManager> registration("DelayManager");

} // namespace TamberTemplate
