/*
 * Turns real frame time into scaled time, running clocks and a number of fixed physics steps.
 * BeginFrame fixes the time scale for the whole frame, and the Time functions read the current
 * World's state. Between BeginPhysicsStep and EndPhysicsStep both delta times report the fixed
 * step.
 */
#include "platform/FrameClock.h"

#include "platform/World.h"

#include <algorithm>

int FrameClock::BeginFrame(float realDeltaTime) {
    TimeState& t = state_;
    t.timeScale = t.pendingTimeScale;
    // A 0.25 s hitch counts as 0.1 s; at scale 0.5 deltaTime is then 0.05, giving two 0.02 s steps
    // with 0.01 carried over.
    t.unscaledDeltaTime = std::clamp(realDeltaTime, 0.0f, MAX_FRAME_TIME);
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    ++t.frameCount;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;
    t.sceneTime += t.deltaTime;
    t.unscaledSceneTime += t.unscaledDeltaTime;
    return TakePhysicsSteps();
}

int FrameClock::TakePhysicsSteps() {
    TimeState& t = state_;
    t.accumulator += t.deltaTime;
    // A hair of tolerance so that, say, six 1/60 s frames give exactly five 0.02 s steps.
    int steps = static_cast<int>((t.accumulator + 1e-6f) / t.fixedDeltaTime);
    // Reached when time is sped up: 0.2 s scaled asks for 10 steps, runs 5 and drops the backlog.
    if (steps > MAX_PHYSICS_STEPS_PER_FRAME) {
        steps = MAX_PHYSICS_STEPS_PER_FRAME;
        t.accumulator = 0.0f;
        return steps;
    }
    // The tolerance can grant a step slightly early, which would leave a negative remainder.
    t.accumulator = std::max(0.0f, t.accumulator - static_cast<float>(steps) * t.fixedDeltaTime);
    return steps;
}

void FrameClock::BeginPhysicsStep() {
    ++state_.physicsStepCount;
    state_.inPhysicsStep = true;
}

void FrameClock::ResetForScene() {
    state_.timeScale = 1.0f;
    // Otherwise the next BeginFrame would bring the old scene's scale back.
    state_.pendingTimeScale = 1.0f;
    state_.sceneTime = 0.0f;
    state_.unscaledSceneTime = 0.0f;
}

namespace Time {

float deltaTime() {
    const TimeState& t = World::Current()->time();
    return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() {
    const TimeState& t = World::Current()->time();
    return t.inPhysicsStep ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
float fixedDeltaTime() {
    return World::Current()->time().fixedDeltaTime;
}
float timeScale() {
    return World::Current()->time().timeScale;
}
void SetTimeScale(float scale) {
    World::Current()->time().pendingTimeScale = std::max(0.0f, scale);
}
float time() {
    return World::Current()->time().sceneTime;
}
float unscaledTime() {
    return World::Current()->time().unscaledSceneTime;
}
int frameCount() {
    return World::Current()->time().frameCount;
}

} // namespace Time
