#pragma once
// The path a level's craft flies along: a centripetal Catmull-Rom curve through control points
// given in level data, in the path entity's local space (its transform places them in the world).
// A fraction 0..1 runs evenly over the segments between consecutive points. Every operation
// works in world space, computes exactly (arc lengths by quadrature, no sample tables) and is
// safe on any data: a path that fails ValidateData still answers without NaNs, as a shorter
// path through the points it can use, or a single point.
//
// Scene data: { "type": "SplinePath", "points": [ { "position": [x, y, z], "up": [x, y, z] }, ... ] }
// where "up" is optional (world up when left out). A path needs two points or more, and no point
// may lie on the one before it; the loader refuses one that breaks this, naming the point.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/spline/SplineCurve.h"

#include <string>
#include <vector>

template <class T> class TypeBuilder;

struct SplinePoint {
    Vector3 position;
    // A zero vector (the default) means world up.
    Vector3 up;

    static void Describe(TypeBuilder<SplinePoint>& t);
    bool operator==(const SplinePoint&) const = default;
};

// A point of the path with the rotation that looks along it.
struct SplineSample {
    Vector3 position;
    Quaternion rotation;
    float fraction = 0.0f;
};

class SplinePath : public Component {
public:
    std::vector<SplinePoint> points;

    static void Describe(TypeBuilder<SplinePath>& t);
    bool ValidateData(std::string& error) const;

    // The nearest path point to a world point among the fractions between `from` and `to`.
    SplineSample Project(Vector3 worldPoint, float from = 0.0f, float to = 1.0f) const;
    // Arc length between two fractions, in world units (whichever comes first).
    float PathLength(float from = 0.0f, float to = 1.0f) const;
    // The fraction reached after `distance` world units along the path from `from` (backwards
    // for a negative distance), clamped to [0, 1].
    float Travel(float from, float distance) const;
    // Position and rotation at a fraction: the rotation looks along the path, with its up
    // interpolated between the neighbouring points' up vectors.
    SplineSample Evaluate(float fraction) const;
    Vector3 EvaluatePosition(float fraction) const;
    // Evaluate(Travel(0, distance)), with one look at whether the points moved.
    SplineSample EvaluateAtDistance(float distance) const;

private:
    // The curve through the points' world positions, rebuilt when the points or the path's
    // placement change.
    const SplineCurve& Curve() const;
    static SplineSample Sample(const SplineCurve& curve, float fraction);
    static float TravelOn(const SplineCurve& curve, float from, float distance);

    mutable SplineCurve curve_;
    mutable std::vector<SplinePoint> builtPoints_;
    mutable uint64_t builtVersion_ = 0;
    mutable bool built_ = false;
};
