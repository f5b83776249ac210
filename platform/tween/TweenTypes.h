#pragma once
// Small value types shared by the tween handles and the tween manager.

#include <cstdint>
#include <string_view>
#include <vector>

// How a looping tween carries on after each loop.
enum class LoopType : uint8_t {
    // Jump back to the start values.
    Restart,
    // Play the same curve back in reverse on every other loop.
    Yoyo,
    // Each loop starts where the last one ended.
    Incremental,
};

// How a rotation tween turns.
enum class RotateMode : uint8_t {
    // Spherically from the start rotation to the end rotation, the short way.
    Fast,
    // Euler angles interpolated linearly from the start's angles to the end angles, so an end of
    // (0, 0, -360) from rest is one full turn.
    FastBeyond360,
    // The start rotation times a rotation about a local axis (the end vector's direction) by the
    // eased angle (the end vector's length in degrees).
    LocalAxisAdd,
};

// Identifies one tween record: the manager it lives in and a generational slot, so a handle to a
// removed tween (or to another run's tween) reads as empty.
struct TweenId {
    uint32_t manager = 0;
    uint32_t index = 0;
    uint32_t generation = 0;

    bool operator==(const TweenId&) const = default;
};

template <class E> struct EnumNames;
template <> struct EnumNames<LoopType> {
    static inline const std::vector<std::string_view> names = {"Restart", "Yoyo", "Incremental"};
};
template <> struct EnumNames<RotateMode> {
    static inline const std::vector<std::string_view> names = {"Fast", "FastBeyond360", "LocalAxisAdd"};
};
