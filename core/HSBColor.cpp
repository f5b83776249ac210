/*
 * Converts colours between RGB and hue, saturation and brightness, and blends two of them in the
 * second form. FromColor gives black and greys a saturation of exactly 0, and black a brightness
 * of 0. Lerp tests for those exact zeros to find an end whose hue carries no meaning.
 */
#include "core/HSBColor.h"

#include <algorithm>

HSBColor HSBColor::FromColor(Color c) {
    float maxC = std::max({c.r, c.g, c.b});
    float minC = std::min({c.r, c.g, c.b});
    float delta = maxC - minC;
    HSBColor out{0.0f, 0.0f, maxC, c.a};
    if (maxC <= 0.0f) {
        return out;
    }
    out.s = delta / maxC;
    if (delta <= 0.0f) {
        return out;
    }
    // Counted in sixths of the wheel from the largest channel: red 0, green 2, blue 4. For (1, 0,
    // 0.5) it is -0.5, then -0.083 of a turn, which wraps to 0.917.
    float hue;
    if (c.r == maxC) {
        hue = (c.g - c.b) / delta;
    } else if (c.g == maxC) {
        hue = 2.0f + (c.b - c.r) / delta;
    } else {
        hue = 4.0f + (c.r - c.g) / delta;
    }
    hue /= 6.0f;
    if (hue < 0.0f) {
        hue += 1.0f;
    }
    out.h = hue;
    return out;
}

Color HSBColor::ToColor(HSBColor hsb) {
    float v = hsb.b;
    if (hsb.s <= 0.0f) {
        return {v, v, v, hsb.a};
    }
    float h = Mathf::Repeat(hsb.h, 1.0f) * 6.0f;
    if (h >= 6.0f) {
        h = 0.0f;
    }
    // Hue 0.25 gives h = 1.5: sector 1, f = 0.5. At full saturation and brightness q is 0.5 and p
    // is 0, so the result is (0.5, 1, 0).
    int sector = static_cast<int>(h);
    float f = h - static_cast<float>(sector);
    float p = v * (1.0f - hsb.s);
    float q = v * (1.0f - hsb.s * f);
    float t = v * (1.0f - hsb.s * (1.0f - f));
    switch (sector) {
    case 0:
        return {v, t, p, hsb.a};
    case 1:
        return {q, v, p, hsb.a};
    case 2:
        return {p, v, t, hsb.a};
    case 3:
        return {p, q, v, hsb.a};
    case 4:
        return {t, p, v, hsb.a};
    default:
        return {v, p, q, hsb.a};
    }
}

HSBColor HSBColor::Lerp(HSBColor from, HSBColor to, float t) {
    float h;
    float s;
    if (from.b == 0.0f) {
        h = to.h;
        s = to.s;
    } else if (to.b == 0.0f) {
        h = from.h;
        s = from.s;
    } else {
        if (from.s == 0.0f) {
            h = to.h;
        } else if (to.s == 0.0f) {
            h = from.h;
        } else {
            // Along the shorter arc, in degrees, then back into [0, 360] and to 0..1.
            float angle =
                from.h * 360.0f + Mathf::DeltaAngle(from.h * 360.0f, to.h * 360.0f) * Mathf::Clamp01(t);
            // From hue 0.9 to 0.1 at t = 0.75 the angle is 324 + 54 = 378, brought back to 18, hue
            // 0.05.
            while (angle < 0.0f) {
                angle += 360.0f;
            }
            while (angle > 360.0f) {
                angle -= 360.0f;
            }
            h = angle / 360.0f;
        }
        s = Mathf::Lerp(from.s, to.s, t);
    }
    return {h, s, Mathf::Lerp(from.b, to.b, t), Mathf::Lerp(from.a, to.a, t)};
}
