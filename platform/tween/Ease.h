#pragma once
// The easing curves of tweens: Linear and the In / Out / InOut forms of Sine, Quad, Cubic, Quart,
// Quint, Expo, Circ, Back (overshoot 1.70158), Elastic (period 0.3, amplitude 1) and Bounce, as
// Penner published them for a unit change over a unit duration. Every curve maps 0 to 0 and 1 to
// 1 exactly; Back and Elastic leave [0, 1] in between. Tweens default to OutQuad.
//
// Scene data names an ease by its enumerator ("OutQuad") or by its number.

#include <string_view>
#include <vector>

enum class Ease : unsigned char {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

namespace Easing {
// The eased progress for linear progress t in [0, 1]; t outside is clamped.
float Evaluate(Ease ease, float t);
} // namespace Easing

template <class E> struct EnumNames;
template <> struct EnumNames<Ease> {
    static inline const std::vector<std::string_view> names = {
        "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce",  "InOutBounce"};
};
