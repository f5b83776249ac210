/*
 * Maintains timestamped positions, oldest first, by expiring from the front and appending at the
 * back on each OnAfterFrame call.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/Entity.h"
#include "platform/World.h"

#include <algorithm>

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& t) {
    DescribeBase(t);
    t.Field("time", &TrailRenderer::time_)
        .Field("startWidth", &TrailRenderer::startWidth_)
        .Field("endWidth", &TrailRenderer::endWidth_)
        .Field("startColor", &TrailRenderer::startColor_)
        .Field("endColor", &TrailRenderer::endColor_)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance_)
        .Field("emitting", &TrailRenderer::emitting_);
}

static ComponentRegistration<TrailRenderer> registration("TrailRenderer");

float TrailRenderer::AgeOf(const Point& p) const {
    // Subtracts in double before narrowing, so small ages stay precise when game time is large.
    return static_cast<float>(world().time().time - p.birthTime);
}

void TrailRenderer::OnAfterFrame() {
    const double now = world().time().time;
    // Points lie in birth order, so the first one young enough ends the expired run: at time 10
    // with time_ 0.5, a point from 9.4 goes and one from 9.5 stays.
    auto expired = std::find_if(points_.begin(), points_.end(), [&](const Point& p) {
        return now - p.birthTime <= static_cast<double>(time_);
    });
    points_.erase(points_.begin(), expired);
    // Tested after expiry, so a trail that stops emitting still fades out.
    if (!emitting_) {
        return;
    }
    Vector3 here = transform().position();
    // With no points left there is no distance to measure, so even a still entity gets a fresh
    // one.
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance_) {
        points_.push_back({here, now});
    }
}
