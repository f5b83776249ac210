#pragma once
// Makes the `auto` bot a weaker player for the balance runs: its hand is late and shaky. A
// skill of 1 is the bot as it is; toward 0 the line it has chosen reaches the finger later
// (up to MAX_DELAY seconds, each change a little more or less late) and the finger wanders
// around that line (up to MAX_SHAKE world units, drifting to a new offset every SHAKE_PERIOD).
//
// The noise comes from a generator of its own, seeded by the caller, never from the game's
// shared one: the game draws exactly what it would draw for a skilled player, and the same seed
// gives the same weak player.

#include <cstdint>
#include <deque>
#include <random>

class BotHandicap {
public:
    BotHandicap(float skill, uint32_t seed);

    float skill() const { return skill_; }

    // Where the hand steers at `now` (seconds of the player's clock) when the mind has chosen
    // the line `target`: a line chosen earlier if this one has not reached the hand yet, plus
    // the shake.
    float Aim(double now, float target);

    static constexpr float MAX_DELAY = 1.0f;
    static constexpr float MAX_SHAKE = 2.5f;
    static constexpr float SHAKE_PERIOD = 0.35f;

private:
    // Uniform over [0, 1), from the handicap's own generator.
    float Draw();

    struct Pending {
        double due;
        float target;
    };

    float skill_;
    std::mt19937 noise_;
    std::deque<Pending> pending_;
    bool aimed_ = false;
    float lastTarget_ = 0.0f;
    float hand_ = 0.0f;
    double lastNow_ = 0.0;
    double nextShake_ = 0.0;
    float shakeFrom_ = 0.0f;
    float shakeTo_ = 0.0f;
    double shakeStart_ = 0.0;
};
