/*
 * Turns a component's local control points into a world-space curve and answers position, distance
 * and nearest-point queries on it. The queries reach the curve through Curve(), which compares the
 * points and the transform's version with those last built, so points may be edited in place
 * without notifying the path. Const queries can write the cached curve and its search scratch, so
 * one path must not be queried from two threads at once.
 */
#include "platform/spline/SplinePath.h"

#include "platform/Transform.h"
#include "platform/content/TypeRegistry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string Show(Vector3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

// The negated test sends NaN to 0 along with the negatives; 1.5 becomes 1.
float Fraction(float f) {
    if (!(f > 0.0f)) {
        return 0.0f;
    }
    return f < 1.0f ? f : 1.0f;
}

} // namespace

void SplinePoint::Describe(TypeBuilder<SplinePoint>& t) {
    t.Field("position", &SplinePoint::position).Field("up", &SplinePoint::up);
}

void SplinePath::Describe(TypeBuilder<SplinePath>& t) {
    t.Field("points", &SplinePath::points);
}

static ComponentRegistration<SplinePath> registration("SplinePath");

bool SplinePath::ValidateData(std::string& error) const {
    if (points.size() < 2) {
        error = "a path needs at least two points, this one has " + std::to_string(points.size());
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const SplinePoint& p = points[i];
        std::string name = "points[" + std::to_string(i) + "]";
        if (!Finite(p.position)) {
            error = name + " has a position that is not a finite number";
            return false;
        }
        if (!Finite(p.up)) {
            error = name + " has an up vector that is not a finite number";
            return false;
        }
        // The finite checks must come first: a NaN distance compares false here and would pass as
        // a valid gap.
        if (i > 0 && Vector3::Distance(p.position, points[i - 1].position) < SplineCurve::MIN_GAP) {
            error = name + " repeats points[" + std::to_string(i - 1) + "] at " + Show(p.position) +
                    ": consecutive points of a path must lie apart";
            return false;
        }
    }
    return true;
}

// Comparing bytes lets an unchanged NaN point match itself, where == would force a rebuild on each
// call. 0 and -0 differ, which costs only a rebuild. The size test before memcmp keeps it inside
// both lists.
const SplineCurve& SplinePath::Curve() const {
    const Transform& t = transform();
    // Compared as bytes: asked for many times a frame, of a course's worth of points.
    static_assert(sizeof(SplinePoint) == 6 * sizeof(float), "points compare as plain bytes");
    // An empty list has no data to compare (memcmp may not be handed null).
    if (built_ && builtVersion_ == t.version() && builtPoints_.size() == points.size() &&
        (points.empty() ||
         std::memcmp(builtPoints_.data(), points.data(), points.size() * sizeof(SplinePoint)) == 0)) {
        return curve_;
    }
    std::vector<Vector3> positions;
    std::vector<Vector3> ups;
    positions.reserve(points.size());
    ups.reserve(points.size());
    for (const SplinePoint& p : points) {
        positions.push_back(t.TransformPoint(p.position));
        // A point's own up turns with the path; the default stays world up.
        ups.push_back(p.up == Vector3::zero ? Vector3::up : t.TransformDirection(p.up));
    }
    curve_.Build(positions, ups);
    builtPoints_ = points;
    builtVersion_ = t.version();
    built_ = true;
    return curve_;
}

SplineSample SplinePath::Evaluate(float fraction) const {
    return Sample(Curve(), fraction);
}

SplineSample SplinePath::EvaluateAtDistance(float distance) const {
    const SplineCurve& curve = Curve();
    return Sample(curve, TravelOn(curve, 0.0f, distance));
}

SplineSample SplinePath::Sample(const SplineCurve& curve, float fraction) {
    fraction = Fraction(fraction);
    SplineSample sample;
    Vector3 tangent;
    Vector3 up;
    curve.PlaceAt(fraction, sample.position, tangent, up);
    sample.rotation = Quaternion::LookRotation(tangent, up);
    sample.fraction = fraction;
    return sample;
}

Vector3 SplinePath::EvaluatePosition(float fraction) const {
    return Curve().Position(Fraction(fraction));
}

// The fraction is rounded to float before evaluating, so the returned position belongs to exactly
// the fraction returned with it.
SplineSample SplinePath::Project(Vector3 worldPoint, float from, float to) const {
    double f = Curve().Nearest(worldPoint, Fraction(from), Fraction(to));
    return Evaluate(static_cast<float>(f));
}

float SplinePath::PathLength(float from, float to) const {
    const SplineCurve& curve = Curve();
    return static_cast<float>(std::fabs(curve.LengthTo(Fraction(to)) - curve.LengthTo(Fraction(from))));
}

float SplinePath::Travel(float from, float distance) const {
    return TravelOn(Curve(), from, distance);
}

float SplinePath::TravelOn(const SplineCurve& curve, float from, float distance) {
    // An infinite or NaN distance counts as no movement, so infinity does not jump to an end.
    if (!std::isfinite(distance)) {
        distance = 0.0f;
    }
    double start = from > 0.0f ? curve.LengthTo(Fraction(from)) : 0.0;
    return static_cast<float>(curve.FractionAt(start + distance));
}
