#pragma once
// A World's time: the scaled and unscaled frame time, the fixed physics step and the
// accumulator that decides how many steps a frame takes, and the clocks since the scene loaded.
// A change of time scale takes effect from the next frame; a scene load resets it to 1.

#include <cstdint>

struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float pendingTimeScale = 1.0f;
    // Scaled and unscaled seconds since the current scene loaded.
    float sceneTime = 0.0f;
    float unscaledSceneTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    int frameCount = 0;
    uint64_t physicsStepCount = 0;
    float accumulator = 0.0f;
    bool inPhysicsStep = false;
};

class FrameClock {
public:
    static constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 5;
    static constexpr float MAX_FRAME_TIME = 0.1f;

    TimeState& state() { return state_; }
    const TimeState& state() const { return state_; }

    // Starts a frame of `realDeltaTime` seconds (clamped to MAX_FRAME_TIME) and returns how many
    // fixed physics steps it takes.
    int BeginFrame(float realDeltaTime);
    void BeginPhysicsStep();
    void EndPhysicsStep() { state_.inPhysicsStep = false; }
    // A new scene: normal speed, its clocks at zero.
    void ResetForScene();

private:
    int TakePhysicsSteps();

    TimeState state_;
};

// Engine time, read from the current World.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
float timeScale();
// Takes effect from the next frame.
void SetTimeScale(float scale);
float time();
float unscaledTime();
int frameCount();
} // namespace Time
