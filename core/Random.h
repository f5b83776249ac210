#pragma once
// The one random generator the whole game draws from. The game never seeds it (it starts from
// the system's entropy); `--seed` and tests do, so a seeded run repeats exactly. Each thread has
// its own, so a World on one thread repeats whatever runs on the others.

#include <cstdint>

class Random {
public:
    static void InitState(uint32_t seed);
    // Uniform over [min, max], both ends included.
    static float Range(float min, float max);
    // Uniform over [min, max), the upper end excluded; returns min when max <= min.
    static int Range(int min, int max);
    // Uniform over [0, 1].
    static float value();
};
