#include "platform/tween/Ease.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double BACK = 1.70158;
// InOutBack scales the overshoot so that each half overshoots as far as the one-sided forms.
constexpr double BACK_IN_OUT = BACK * 1.525;
constexpr double ELASTIC_PERIOD = 0.3;
constexpr double ELASTIC_IN_OUT_PERIOD = 0.3 * 1.5;

double OutBounce(double t) {
    if (t < 1.0 / 2.75) {
        return 7.5625 * t * t;
    }
    if (t < 2.0 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

double InBounce(double t) {
    return 1.0 - OutBounce(1.0 - t);
}

// Penner's elastic with amplitude 1: the phase shift is a quarter period.
double InElastic(double t, double period) {
    double s = period / 4.0;
    t -= 1.0;
    return -(std::pow(2.0, 10.0 * t) * std::sin((t - s) * (2.0 * PI) / period));
}

double OutElastic(double t, double period) {
    double s = period / 4.0;
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * (2.0 * PI) / period) + 1.0;
}

double Evaluate(Ease ease, double t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0 - std::cos(t * (PI / 2.0));
    case Ease::OutSine:
        return std::sin(t * (PI / 2.0));
    case Ease::InOutSine:
        return -0.5 * (std::cos(PI * t) - 1.0);
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2.0);
    case Ease::InOutQuad:
        if (t < 0.5) {
            return 2.0 * t * t;
        }
        t = 2.0 * t - 1.0;
        return -0.5 * (t * (t - 2.0) - 1.0);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        t -= 1.0;
        return t * t * t + 1.0;
    case Ease::InOutCubic:
        t *= 2.0;
        if (t < 1.0) {
            return 0.5 * t * t * t;
        }
        t -= 2.0;
        return 0.5 * (t * t * t + 2.0);
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        t -= 1.0;
        return -(t * t * t * t - 1.0);
    case Ease::InOutQuart:
        t *= 2.0;
        if (t < 1.0) {
            return 0.5 * t * t * t * t;
        }
        t -= 2.0;
        return -0.5 * (t * t * t * t - 2.0);
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        t -= 1.0;
        return t * t * t * t * t + 1.0;
    case Ease::InOutQuint:
        t *= 2.0;
        if (t < 1.0) {
            return 0.5 * t * t * t * t * t;
        }
        t -= 2.0;
        return 0.5 * (t * t * t * t * t + 2.0);
    case Ease::InExpo:
        return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0));
    case Ease::OutExpo:
        return t == 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::InOutExpo:
        if (t == 0.0 || t == 1.0) {
            return t;
        }
        t *= 2.0;
        if (t < 1.0) {
            return 0.5 * std::pow(2.0, 10.0 * (t - 1.0));
        }
        return 0.5 * (2.0 - std::pow(2.0, -10.0 * (t - 1.0)));
    case Ease::InCirc:
        return -(std::sqrt(1.0 - t * t) - 1.0);
    case Ease::OutCirc:
        t -= 1.0;
        return std::sqrt(1.0 - t * t);
    case Ease::InOutCirc:
        t *= 2.0;
        if (t < 1.0) {
            return -0.5 * (std::sqrt(1.0 - t * t) - 1.0);
        }
        t -= 2.0;
        return 0.5 * (std::sqrt(1.0 - t * t) + 1.0);
    case Ease::InBack:
        return t * t * ((BACK + 1.0) * t - BACK);
    case Ease::OutBack:
        t -= 1.0;
        return t * t * ((BACK + 1.0) * t + BACK) + 1.0;
    case Ease::InOutBack:
        t *= 2.0;
        if (t < 1.0) {
            return 0.5 * (t * t * ((BACK_IN_OUT + 1.0) * t - BACK_IN_OUT));
        }
        t -= 2.0;
        return 0.5 * (t * t * ((BACK_IN_OUT + 1.0) * t + BACK_IN_OUT) + 2.0);
    case Ease::InElastic:
        return InElastic(t, ELASTIC_PERIOD);
    case Ease::OutElastic:
        return OutElastic(t, ELASTIC_PERIOD);
    case Ease::InOutElastic:
        if (t < 0.5) {
            return 0.5 * InElastic(2.0 * t, ELASTIC_IN_OUT_PERIOD);
        }
        return 0.5 * OutElastic(2.0 * t - 1.0, ELASTIC_IN_OUT_PERIOD) + 0.5;
    case Ease::InBounce:
        return InBounce(t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5 ? 0.5 * InBounce(2.0 * t) : 0.5 * OutBounce(2.0 * t - 1.0) + 0.5;
    }
    return t;
}

} // namespace

namespace Easing {

float Evaluate(Ease ease, float t) {
    // The ends are pinned: several curves (Elastic, Bounce, Back) land a rounding error off them,
    // and a completed tween must sit exactly on its end value.
    if (!(t > 0.0f)) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    return static_cast<float>(::Evaluate(ease, static_cast<double>(t)));
}

} // namespace Easing
