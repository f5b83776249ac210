/*
 * Delays and shakes the line a bot steers along. Aim must be called with a clock that moves on:
 * each change of target is queued with a due time, the hand follows once it is due, and a slowly
 * drifting offset is added on top.
 */
#include "app/headless/BotHandicap.h"

#include <algorithm>

BotHandicap::BotHandicap(float skill, uint32_t seed) : skill_(std::clamp(skill, 0.0f, 1.0f)), noise_(seed) {}

float BotHandicap::Draw() {
    // 24 bits, so the value is exact in a float and never reaches 1.
    return static_cast<float>(noise_() >> 8) / 16777216.0f;
}

float BotHandicap::Aim(double now, float target) {
    const float weakness = 1.0f - skill_;
    if (!aimed_) {
        aimed_ = true;
        lastTarget_ = target;
        hand_ = target;
        shakeStart_ = now;
        nextShake_ = now;
    }
    if (now < lastNow_) {
        // A new play restarts the clock: what was on its way is forgotten.
        pending_.clear();
        nextShake_ = now;
        shakeStart_ = now;
    }
    lastNow_ = now;
    if (target != lastTarget_) {
        lastTarget_ = target;
        // At skill 0.5 and a draw of 0.5 the delay is 0.5 * 1 * 1 = 0.5 seconds. At skill 1 it is
        // 0, and the loop below applies the target in this same call.
        const double delay = weakness * MAX_DELAY * (0.5 + Draw());
        pending_.push_back({now + delay, target});
    }
    // Only the front is checked, so changes arrive in the order they were made, even if a later
    // one drew a shorter delay.
    while (!pending_.empty() && pending_.front().due <= now) {
        hand_ = pending_.front().target;
        pending_.pop_front();
    }
    if (now >= nextShake_) {
        // The new drift starts from the old goal, so the offset doesn't jump.
        shakeFrom_ = shakeTo_;
        shakeTo_ = weakness * MAX_SHAKE * (2.0f * Draw() - 1.0f);
        shakeStart_ = now;
        nextShake_ = now + SHAKE_PERIOD;
    }
    const float u = static_cast<float>(std::clamp((now - shakeStart_) / SHAKE_PERIOD, 0.0, 1.0));
    return hand_ + shakeFrom_ + (shakeTo_ - shakeFrom_) * u;
}
