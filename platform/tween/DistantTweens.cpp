#include "platform/tween/DistantTweens.h"

#include "platform/Entity.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

DistantTweens::DistantTweens() {
    due_.reserve(256);
    notYet_.reserve(64);
    log_.reserve(LOG_FRAMES);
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
}

double DistantTweens::CatchUp(double elapsed, uint32_t from, bool unscaled) const {
    for (size_t k = from; k < log_.size(); ++k) {
        elapsed += unscaled ? log_[k].unscaled : log_[k].scaled;
    }
    return elapsed;
}
