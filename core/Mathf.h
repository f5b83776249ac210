#pragma once
// Float helpers shared by every layer. Angles are in degrees unless a name says otherwise.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

// Lerp clamps t to [0, 1]; LerpUnclamped does not.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}

// Equality within a relative tolerance of one millionth, with a floor near zero.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// 1 for zero and positive values, -1 for negative ones.
inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

// v wrapped into [0, length).
inline float Repeat(float v, float length) {
    float r = v - std::floor(v / length) * length;
    // Just below a multiple of length the difference rounds to length itself (or a hair under
    // 0), which is 0 again on the circle.
    return r >= length || r < 0.0f ? 0.0f : r;
}

// Shortest signed difference between two angles, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

// Rounds halves to the even neighbour (banker's rounding), as the battery bar expects.
inline float Round(float v) {
    return std::nearbyint(v);
}
inline int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}
inline int FloorToInt(float v) {
    return static_cast<int>(std::floor(v));
}
inline int CeilToInt(float v) {
    return static_cast<int>(std::ceil(v));
}

} // namespace Mathf
