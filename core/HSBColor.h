#pragma once
// A colour as hue, saturation, brightness and alpha, each 0..1 (the hexcone model), with the
// interpolation the finish walls and the battery bar use: a black or grey end takes its hue
// (and saturation) from the other end, and hues travel the shorter way round the wheel.

#include "core/Color.h"

struct HSBColor {
    float h = 0.0f;
    float s = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr HSBColor() = default;
    constexpr HSBColor(float h_, float s_, float b_, float a_ = 1.0f) : h(h_), s(s_), b(b_), a(a_) {}

    static HSBColor FromColor(Color c);
    static Color ToColor(HSBColor hsb);
    Color ToColor() const { return ToColor(*this); }

    static HSBColor Lerp(HSBColor from, HSBColor to, float t);

    constexpr bool operator==(const HSBColor&) const = default;
};
