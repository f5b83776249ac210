#include "core/Random.h"

#include <random>

namespace {

std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

} // namespace

void Random::InitState(uint32_t seed) { Engine().seed(seed); }

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come up.
    uint32_t bits = Engine()() >> 8;
    return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    std::uniform_int_distribution<int> dist(min, max - 1);
    return dist(Engine());
}
