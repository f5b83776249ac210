#include "platform/tween/DistantTweens.h"

#include "platform/Entity.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// std::bit_cast is missing from the browser build's standard library.
template <typename To, typename From> To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}

// The coarsest power of two that `x` is a whole multiple of; infinite for 0.
double Quantum(double x) {
    if (x == 0.0 || !std::isfinite(x)) {
        return std::numeric_limits<double>::infinity();
    }
    const auto bits = BitCast<uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int exponent = biased - 1075 + std::countr_zero(mantissa);
    if (biased == 0 || exponent < -1022) {
        // Subnormal, or a subnormal quantum: the long way.
        int e = 0;
        const double m = std::frexp(std::fabs(x), &e);
        return std::ldexp(1.0, e - 53 + std::countr_zero(static_cast<uint64_t>(std::ldexp(m, 53))));
    }
    return BitCast<double>(static_cast<uint64_t>(exponent + 1023) << 52);
}

// Below this many quanta every whole multiple of the quantum is a double.
constexpr double EXACT_QUANTA = 9007199254740992.0; // 2^53

} // namespace

DistantTweens::DistantTweens() {
    due_.reserve(256);
    notYet_.reserve(64);
    log_.reserve(LOG_FRAMES);
    for (Totals* t : {&scaledTotals_, &unscaledTotals_}) {
        t->sums.reserve(LOG_FRAMES + 1);
        t->Clear();
    }
}

void DistantTweens::Totals::Clear() {
    sums.clear();
    sums.push_back(0.0);
    quantum = std::numeric_limits<double>::infinity();
    exact = true;
}

void DistantTweens::Totals::Add(float step) {
    const double s = step;
    // A negative or non-finite step would break the bound on the partial sums: add one by one.
    if (!(s >= 0.0) || !std::isfinite(s)) {
        exact = false;
    }
    // Frames mostly repeat the last step.
    if (sums.size() < 2 || step != last) {
        quantum = std::min(quantum, Quantum(s));
        last = step;
    }
    const double total = sums.back() + s;
    if (!(total < EXACT_QUANTA * quantum)) {
        exact = false;
    }
    sums.push_back(total);
}

double DistantTweens::Totals::Sum(double elapsed, uint32_t from, bool& isExact) const {
    isExact = false;
    if (!exact || !(elapsed >= 0.0)) {
        return elapsed;
    }
    // Every partial sum on the way is a whole multiple of q no larger than the result, so none
    // rounds while the result stays below 2^53 quanta.
    const double q = std::min(quantum, Quantum(elapsed));
    const double result = elapsed + (sums.back() - sums[from]);
    isExact = result < EXACT_QUANTA * q;
    return result;
}

void DistantTweens::Restart() {
    log_.clear();
    scaledTotals_.Clear();
    unscaledTotals_.Clear();
}

void DistantTweens::SetViewer(const Camera* camera) {
    viewer_ = camera;
    viewerId_ = camera != nullptr ? camera->id() : ObjectId{};
    placed_ = false;
}

bool DistantTweens::Look() {
    if (viewer_ == nullptr || !Object::IsLive(viewerId_)) {
        viewer_ = nullptr;
        return false;
    }
    const Transform& eye = viewer_->transform();
    const Vector3 now = eye.position();
    const Vector3 forward = eye.forward();
    const float far = viewer_->farClipPlane();
    if (placed_ && far != far_) {
        // The slacks were worked out for the old far plane.
        placed_ = false;
        return false;
    }
    if (placed_) {
        const float turn = std::acos(std::clamp(Vector3::Dot(forward_, forward), -1.0f, 1.0f));
        motion_ +=
            static_cast<double>((now - position_).magnitude()) + static_cast<double>(turn) * BehindRadius();
    }
    placed_ = true;
    position_ = now;
    forward_ = forward;
    far_ = far;
    return true;
}

double DistantTweens::Slack(Vector3 position, float reach) const {
    const Vector3 offset = position - position_;
    const float distance = offset.magnitude();
    const double beyond = static_cast<double>(distance) - (far_ + WAKE_MARGIN + reach);
    // Behind: only within BehindRadius, so the bound on how fast the viewer's turning brings it
    // round holds until the slack is used up.
    const double behind =
        std::min(static_cast<double>(-Vector3::Dot(offset, forward_)) - (reach + BEHIND_WAKE_MARGIN),
                 static_cast<double>(BehindRadius()) - distance);
    return std::max(beyond, behind);
}

bool DistantTweens::Hidden(Vector3 position, float reach) const {
    const Vector3 offset = position - position_;
    const float distance = offset.magnitude();
    return distance > far_ + SLEEP_MARGIN + reach ||
           (distance < BehindRadius() && -Vector3::Dot(offset, forward_) > reach + BEHIND_SLEEP_MARGIN);
}

uint32_t DistantTweens::Sleep(uint32_t index, uint32_t generation, Vector3 position, float reach) {
    due_.push_back({motion_ + Slack(position, reach), index, generation, position, reach});
    std::push_heap(due_.begin(), due_.end(), Later);
    return static_cast<uint32_t>(log_.size());
}

void DistantTweens::LogFrame(float deltaTime, float unscaledDeltaTime) {
    log_.push_back({deltaTime, unscaledDeltaTime});
    scaledTotals_.Add(deltaTime);
    unscaledTotals_.Add(unscaledDeltaTime);
}

double DistantTweens::CatchUp(double elapsed, uint32_t from, bool unscaled) const {
    if (from >= log_.size()) {
        return elapsed;
    }
    bool exact = false;
    const double sum = (unscaled ? unscaledTotals_ : scaledTotals_).Sum(elapsed, from, exact);
    if (exact) {
        return sum;
    }
    for (size_t k = from; k < log_.size(); ++k) {
        elapsed += unscaled ? log_[k].unscaled : log_[k].scaled;
    }
    return elapsed;
}
