#pragma once
// A ribbon left behind a moving entity (bullets). After every frame, once everything has moved,
// the trail adds the entity's position when it has gone `minVertexDistance` from the newest
// point, and drops points older than `time` seconds of game time. Clear() forgets the ribbon at
// once, so a pooled object relaunched elsewhere draws no streak across the scene.
//
// A front end draws the points oldest first, then the entity's current position, with width
// and colour interpolated from the end values (oldest) to the start values (newest). Only a
// picture reads the points: in a World that nothing draws the trail lays none.

#include "core/Color.h"
#include "core/Vector3.h"
#include "platform/render/Renderer.h"

#include <vector>

class TrailRenderer : public Renderer {
public:
    struct Point {
        Vector3 position;
        double birthTime;
    };

    // The ribbon's room is made with the trail, so a pooled bullet's first flight allocates none.
    TrailRenderer() {
        points_.reserve(RESERVED_POINTS);
        RestWhenUndrawn(HOOK_AFTER_FRAME);
    }

    static void Describe(TypeBuilder<TrailRenderer>& t);

    void OnAfterFrame() override;

    void Clear() { points_.clear(); }
    // Oldest first.
    const std::vector<Point>& points() const { return points_; }
    // Seconds since a point was laid.
    float AgeOf(const Point& p) const;

    float time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds; }
    bool emitting() const { return emitting_; }
    void SetEmitting(bool on) { emitting_ = on; }
    float startWidth() const { return startWidth_; }
    float endWidth() const { return endWidth_; }
    Color startColor() const { return startColor_; }
    Color endColor() const { return endColor_; }
    float minVertexDistance() const { return minVertexDistance_; }

private:
    float time_ = 0.5f;
    float startWidth_ = 0.1f;
    float endWidth_ = 0.0f;
    Color startColor_ = Color::white;
    Color endColor_{1.0f, 1.0f, 1.0f, 0.0f};
    float minVertexDistance_ = 0.1f;
    bool emitting_ = true;
    static constexpr size_t RESERVED_POINTS = 64;
    std::vector<Point> points_;
};
