#pragma once
// A centripetal Catmull-Rom curve (alpha 0.5) through world-space control points, in double
// precision. The end segments use phantom points mirrored through the end points. A fraction
// 0..1 runs evenly over the segments (segment i covers [i / n, (i + 1) / n]); arc lengths come
// from adaptive Gauss-Legendre quadrature of the speed and are inverted by safeguarded Newton
// steps, so lengths and travelled fractions are exact to well under 1e-6 world units. Only the
// segments' polynomial coefficients and total lengths are kept; there are no sample tables.
//
// Built from bad data (too few points, points on top of each other, non-finite values), the
// curve drops the points it cannot use; with fewer than two left it is a single point (or the
// origin) of length zero. No query returns a NaN.

#include "core/Vector3.h"

#include <vector>

class SplineCurve {
public:
    // The curve's own double-precision points and directions.
    struct Vec {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    // Points closer than this to the previous one cannot start a segment.
    static constexpr double MIN_GAP = 1e-3;

    // `ups` (one per position, or empty) are unit directions; a zero vector means world up.
    void Build(const std::vector<Vector3>& positions, const std::vector<Vector3>& ups);

    // Whether this thread's lengths may take the processor's wide lanes where it has them (they
    // may by default); returns whether they now do. Both ways give the same bits: for tests.
    static bool UseWideArithmetic(bool allowed);

    int SegmentCount() const { return static_cast<int>(segments_.size()); }
    double Length() const { return cumulative_.empty() ? 0.0 : cumulative_.back(); }
    // Arc length from fraction 0 to `fraction`.
    double LengthTo(double fraction) const;
    // The fraction at arc length `length` from the start, clamped to [0, 1].
    double FractionAt(double length) const;

    Vector3 Position(double fraction) const;
    // Unit direction of travel.
    Vector3 Tangent(double fraction) const;
    // Unit up vector, interpolated between the segment's end points.
    Vector3 Up(double fraction) const;
    // Position, Tangent and Up at once, the segment found once (the runner asks for all three).
    void PlaceAt(double fraction, Vector3& position, Vector3& tangent, Vector3& up) const;
    // The fraction in [from, to] of the curve point nearest to `point`.
    double Nearest(Vector3 point, double from, double to) const;

private:
    struct Segment {
        // p(u) = a u^3 + b u^2 + c u + d for u in [0, 1].
        Vec a, b, c, d;
        Vec upFrom, upTo;
        // From the first control point to the second, for a direction where the speed vanishes.
        Vec chord;
        double length = 0.0;
        // A ball holding the whole segment (around its control polygon), so a search for the
        // nearest point can pass over segments that lie too far away.
        Vec center;
        double radius = 0.0;
    };
    struct Sample {
        int segment;
        double u;
        double distance2;
    };

    static Vec At(const Segment& s, double u);
    static Vec Velocity(const Segment& s, double u);
    static Vec Acceleration(const Segment& s, double u);
    // Arc length of one segment between u0 and u1 (negative when u1 < u0).
    static double ArcLength(const Segment& s, double u0, double u1);
    // Solves ArcLength(s, 0, u) = length for u in [0, 1].
    static double SolveLength(const Segment& s, double length);
    // Minimises the distance to `q` over [u0, u1] of one segment.
    static double NearestIn(const Segment& s, Vec q, double u0, double u1);

    // The segment and local parameter of a fraction (clamped to [0, 1]).
    void Locate(double fraction, int& segment, double& u) const;
    // The coarse samples of segment i for a search over [from, to] (none where the range only
    // touches it), appended in order.
    void SampleSegment(int i, double from, double to, Vec q, bool oneSegment, std::vector<Sample>& out) const;

    std::vector<Segment> segments_;
    // Arc length at the start of each segment, and the total at the end.
    std::vector<double> cumulative_;
    // Where a degenerate curve sits.
    Vec single_;
    // The nearest-point search's samples, kept so a search allocates nothing once warm.
    mutable std::vector<Sample> nearestScratch_;
};
