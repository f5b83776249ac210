/*
 * Starts one endless rotation tween and then only hides or shows it as the object is switched off
 * and on. Whether the spin can matter to anyone is decided once, at the start, and kept in
 * `unseen_`.
 */
#include "game/RotateTween.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tweens.h"

void RotateTween::OnStart() {
    // Written as a negation so that NaN is refused along with zero and negative durations.
    if (!(rotateDuration > 0.0f)) {
        Log::Error("RotateTween on \"" + name() + "\": rotateDuration must be above 0 (it is " +
                   std::to_string(rotateDuration) + "), so it does not turn");
        return;
    }
    spin_ = Tweens::LocalRotate(transform(), endRotate, rotateDuration, RotateMode::FastBeyond360)
                .SetEase(ease)
                .SetLoops(-1, loopType);
    // The search includes switched-off children, so an obstacle arm that is off at the start still
    // keeps the spin running.
    unseen_ = !world().drawn() && GetComponentInChildren<Collider>(true) == nullptr;
    if (unseen_) {
        spin_.SetHidden(true);
    }
}

void RotateTween::OnActivated() {
    // Passes `unseen_` rather than false, so switching the object on does not wake a spin that
    // rests for good.
    spin_.SetHidden(unseen_);
}

void RotateTween::OnDeactivated() {
    spin_.SetHidden(true);
}

void RotateTween::OnDestroy() {
    Tweens::KillAll(&transform());
}

bool RotateTween::ValidateData(std::string& error) const {
    if (!(rotateDuration > 0.0f)) {
        error = "rotateDuration must be above 0";
        return false;
    }
    return true;
}

void RotateTween::Describe(TypeBuilder<RotateTween>& t) {
    t.Field("rotateDuration", &RotateTween::rotateDuration)
        .Field("endRotate", &RotateTween::endRotate)
        .Field("loopType", &RotateTween::loopType)
        .Field("ease", &RotateTween::ease);
}

static ComponentRegistration<RotateTween> registration("RotateTween");
