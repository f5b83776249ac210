#pragma once
// Where text sits in its box: vertical band first, then horizontal. Shared by canvas texts and
// 3D labels.

#include "platform/content/TypeRegistry.h"

#include <string_view>
#include <vector>

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <> struct EnumNames<TextAlignment> {
    static inline const std::vector<std::string_view> names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                               "LowerLeft",  "LowerCenter",  "LowerRight"};
};

// The alignment as fractions of the box (0 = left or bottom, 1 = right or top), for layout.
inline float HorizontalFraction(TextAlignment a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
inline float VerticalFraction(TextAlignment a) {
    return 1.0f - static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}
