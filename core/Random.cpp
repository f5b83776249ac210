#include "core/Random.h"

#include "core/Mathf.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

// One generator per thread: a World seeds the one of its own thread, so runs on other threads
// neither see nor disturb its draws.
std::mt19937& Engine() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

} // namespace

void Random::InitState(uint32_t seed) {
    Engine().seed(seed);
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come up.
    uint32_t bits = Engine()() >> 8;
    return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) {
    // Weighted ends rather than min + (max - min) * v: the top draw gives max itself, where the
    // rounded difference can land a step past max or short of it.
    float v = value();
    return Mathf::Clamp(min * (1.0f - v) + max * v, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Multiply and shift, redrawing the few values that would favour the low results: the same
    // draws on every standard library (std::uniform_int_distribution differs between them).
    const auto range = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    uint64_t product = static_cast<uint64_t>(Engine()()) * range;
    if (static_cast<uint32_t>(product) < range) {
        const uint32_t threshold = (0u - range) % range;
        while (static_cast<uint32_t>(product) < threshold) {
            product = static_cast<uint64_t>(Engine()()) * range;
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}
