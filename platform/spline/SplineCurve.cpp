#include "platform/spline/SplineCurve.h"

#include <algorithm>
#include <cmath>

// On x86-64 the arc-length quadrature takes its first step in four-double lanes where the
// processor has them (checked once, at the first length).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define DRONERUN_WIDE_QUADRATURE 1
#include <immintrin.h>
#else
#define DRONERUN_WIDE_QUADRATURE 0
#endif

namespace {

using V = SplineCurve::Vec;

V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V operator*(V a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Norm(V a) {
    return std::sqrt(Dot(a, a));
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Fractions from outside (NaN included) are brought into [0, 1].
double ClampFraction(double f) {
    if (!(f > 0.0)) {
        return 0.0;
    }
    return f < 1.0 ? f : 1.0;
}

constexpr double GL_NODES[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
constexpr double GL_WEIGHTS[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                  0.4786286704993665, 0.2369268850561891};

// Absolute error allowed per segment integral, and how far the halving may go (only near a
// point where the curve stops and turns does it go deep).
constexpr double ARC_TOLERANCE = 1e-10;
constexpr int ARC_DEPTH = 40;

// Coarse samples per segment when searching for the nearest point.
constexpr int NEAREST_SAMPLES = 24;

// Two doubles worked on side by side.
using Pair = double __attribute__((vector_size(16)));

// A segment's speed |p'(u)| at two parameters at once. The velocity's coefficients are held in
// both lanes (the square one already doubled, which is exact); each lane takes the velocity as
// SplineCurve::Velocity does and the square root of its x, y, z squares summed in that order, so
// a lane is the scalar speed to the bit.
class Speeds {
public:
    // `a`, `b` and `c` are a segment's cubic, square and linear coefficients.
    Speeds(const V& a, const V& b, const V& c)
        : ax_(Both(a.x)), ay_(Both(a.y)), az_(Both(a.z)), bx_(Both(b.x * 2.0)), by_(Both(b.y * 2.0)),
          bz_(Both(b.z * 2.0)), cx_(Both(c.x)), cy_(Both(c.y)), cz_(Both(c.z)) {}

    [[gnu::always_inline]] Pair At(Pair u) const {
        const Pair u3 = 3.0 * u;
        const Pair x = (ax_ * u3 + bx_) * u + cx_;
        const Pair y = (ay_ * u3 + by_) * u + cy_;
        const Pair z = (az_ * u3 + bz_) * u + cz_;
        const Pair squared = x * x + y * y + z * z;
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
        return __builtin_ia32_sqrtpd(squared);
#else
        return Pair{std::sqrt(squared[0]), std::sqrt(squared[1])};
#endif
    }

    // The coefficients as At uses them (the square ones doubled), each the same in both lanes.
    const Pair& ax() const { return ax_; }
    const Pair& ay() const { return ay_; }
    const Pair& az() const { return az_; }
    const Pair& bx() const { return bx_; }
    const Pair& by() const { return by_; }
    const Pair& bz() const { return bz_; }
    const Pair& cx() const { return cx_; }
    const Pair& cy() const { return cy_; }
    const Pair& cz() const { return cz_; }

private:
    static Pair Both(double v) { return Pair{v, v}; }

    Pair ax_, ay_, az_, bx_, by_, bz_, cx_, cy_, cz_;
};

// Five-node Gauss-Legendre quadrature of the speed over [a, b]: the nodes in pairs mirrored
// about the middle, the sum taken node by node in order.
double GaussLegendre(const Speeds& speeds, double a, double b) {
    const double half = 0.5 * (b - a);
    const double mid = 0.5 * (a + b);
    const Pair speed04 = speeds.At(mid + half * Pair{GL_NODES[0], GL_NODES[4]});
    const Pair speed13 = speeds.At(mid + half * Pair{GL_NODES[1], GL_NODES[3]});
    const double u2 = mid + half * GL_NODES[2];
    const Pair speed2 = speeds.At(Pair{u2, u2});
    double sum = 0.0;
    sum += GL_WEIGHTS[0] * speed04[0];
    sum += GL_WEIGHTS[1] * speed13[0];
    sum += GL_WEIGHTS[2] * speed2[0];
    sum += GL_WEIGHTS[3] * speed13[1];
    sum += GL_WEIGHTS[4] * speed04[1];
    return sum * half;
}

// The same quadrature over [a[0], b[0]] in lane 0 and [a[1], b[1]] in lane 1: each lane works
// as GaussLegendre does, step for step, so each is GaussLegendre's result to the bit.
Pair GaussLegendreTwice(const Speeds& speeds, Pair a, Pair b) {
    const Pair half = 0.5 * (b - a);
    const Pair mid = 0.5 * (a + b);
    Pair sum = {0.0, 0.0};
#pragma GCC unroll 5
    for (int n = 0; n < 5; ++n) {
        const Pair node = {GL_NODES[n], GL_NODES[n]};
        const Pair weight = {GL_WEIGHTS[n], GL_WEIGHTS[n]};
        sum += weight * speeds.At(mid + half * node);
    }
    return sum * half;
}

// Halves [a, b] until the two halves agree with the whole to `tolerance`, both halves of each
// step in one go.
double Adaptive(const Speeds& speeds, double a, double b, double whole, double tolerance, int depth) {
    const double m = 0.5 * (a + b);
    const Pair halves = GaussLegendreTwice(speeds, Pair{a, m}, Pair{m, b});
    const double left = halves[0];
    const double right = halves[1];
    if (depth <= 0 || std::fabs(left + right - whole) <= tolerance) {
        return left + right;
    }
    return Adaptive(speeds, a, m, left, tolerance * 0.5, depth - 1) +
           Adaptive(speeds, m, b, right, tolerance * 0.5, depth - 1);
}

#if DRONERUN_WIDE_QUADRATURE
// ArcLengthOf's first step, Adaptive(a, b, GaussLegendre(a, b)), with the whole interval and
// both halves side by side in four-double lanes (the fourth repeats the whole). Each lane takes
// the nodes, speeds and sum as GaussLegendre does, operation for operation and in the same order
// (no fused multiply-adds: the target has none), so lane 0 is GaussLegendre(a, b) and lanes 1
// and 2 are GaussLegendreTwice's halves, to the bit. Deeper steps, rare, go on in pairs.
[[gnu::target("avx")]] double FirstHalvingWide(const Speeds& speeds, double a, double b) {
    const double m = 0.5 * (a + b);
    const __m256d from = _mm256_setr_pd(a, a, m, a);
    const __m256d to = _mm256_setr_pd(b, m, b, b);
    const __m256d halfWidth = _mm256_mul_pd(_mm256_set1_pd(0.5), _mm256_sub_pd(to, from));
    const __m256d mid = _mm256_mul_pd(_mm256_set1_pd(0.5), _mm256_add_pd(from, to));
    const __m256d ax = _mm256_set1_pd(speeds.ax()[0]), ay = _mm256_set1_pd(speeds.ay()[0]),
                  az = _mm256_set1_pd(speeds.az()[0]);
    const __m256d bx = _mm256_set1_pd(speeds.bx()[0]), by = _mm256_set1_pd(speeds.by()[0]),
                  bz = _mm256_set1_pd(speeds.bz()[0]);
    const __m256d cx = _mm256_set1_pd(speeds.cx()[0]), cy = _mm256_set1_pd(speeds.cy()[0]),
                  cz = _mm256_set1_pd(speeds.cz()[0]);
    const __m256d three = _mm256_set1_pd(3.0);
    __m256d sum = _mm256_setzero_pd();
#pragma GCC unroll 5
    for (int n = 0; n < 5; ++n) {
        const __m256d u = _mm256_add_pd(mid, _mm256_mul_pd(halfWidth, _mm256_set1_pd(GL_NODES[n])));
        const __m256d u3 = _mm256_mul_pd(three, u);
        const __m256d x = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(ax, u3), bx), u), cx);
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(ay, u3), by), u), cy);
        const __m256d z = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(az, u3), bz), u), cz);
        const __m256d squared =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(GL_WEIGHTS[n]), _mm256_sqrt_pd(squared)));
    }
    double lanes[4];
    _mm256_storeu_pd(lanes, _mm256_mul_pd(sum, halfWidth));
    const double whole = lanes[0];
    const double left = lanes[1];
    const double right = lanes[2];
    if (std::fabs(left + right - whole) <= ARC_TOLERANCE) {
        return left + right;
    }
    return Adaptive(speeds, a, m, left, ARC_TOLERANCE * 0.5, ARC_DEPTH - 1) +
           Adaptive(speeds, m, b, right, ARC_TOLERANCE * 0.5, ARC_DEPTH - 1);
}

bool WideAvailable() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return available;
}

thread_local bool wideAllowed = true;
#endif

// Arc length between u0 and u1 (negative when u1 < u0).
double ArcLengthOf(const Speeds& speeds, double u0, double u1) {
    if (u1 == u0) {
        return 0.0;
    }
    if (u1 < u0) {
        return -ArcLengthOf(speeds, u1, u0);
    }
#if DRONERUN_WIDE_QUADRATURE
    if (wideAllowed && WideAvailable()) {
        return FirstHalvingWide(speeds, u0, u1);
    }
#endif
    return Adaptive(speeds, u0, u1, GaussLegendre(speeds, u0, u1), ARC_TOLERANCE, ARC_DEPTH);
}

Vector3 ToFloat(V v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

} // namespace

bool SplineCurve::UseWideArithmetic(bool allowed) {
#if DRONERUN_WIDE_QUADRATURE
    wideAllowed = allowed;
    return allowed && WideAvailable();
#else
    (void)allowed;
    return false;
#endif
}

void SplineCurve::Build(const std::vector<Vector3>& positions, const std::vector<Vector3>& ups) {
    segments_.clear();
    cumulative_.clear();
    single_ = {};

    std::vector<V> p;
    std::vector<V> up;
    for (size_t i = 0; i < positions.size(); ++i) {
        Vector3 u = i < ups.size() && Finite(ups[i]) ? ups[i].normalized() : Vector3::zero;
        if (u == Vector3::zero) {
            u = Vector3::up;
        }
        V pos{positions[i].x, positions[i].y, positions[i].z};
        if (!Finite(positions[i]) || (!p.empty() && Norm(pos - p.back()) < MIN_GAP)) {
            continue;
        }
        p.push_back(pos);
        up.push_back({u.x, u.y, u.z});
    }
    if (p.size() < 2) {
        if (!p.empty()) {
            single_ = p.front();
        }
        return;
    }

    const size_t n = p.size();
    auto point = [&](long i) -> V {
        // Phantom points mirrored through the end points.
        if (i < 0) {
            return p[0] * 2.0 - p[1];
        }
        if (i >= static_cast<long>(n)) {
            return p[n - 1] * 2.0 - p[n - 2];
        }
        return p[static_cast<size_t>(i)];
    };
    segments_.reserve(n - 1);
    cumulative_.reserve(n);
    cumulative_.push_back(0.0);
    for (size_t i = 0; i + 1 < n; ++i) {
        long k = static_cast<long>(i);
        V p0 = point(k - 1), p1 = point(k), p2 = point(k + 1), p3 = point(k + 2);
        // Centripetal knot intervals: the square roots of the chord lengths.
        double t0 = std::sqrt(Norm(p1 - p0));
        double t1 = std::sqrt(Norm(p2 - p1));
        double t2 = std::sqrt(Norm(p3 - p2));
        // Tangents of the non-uniform curve at p1 and p2, rescaled to u in [0, 1].
        V m1 = ((p1 - p0) * (1.0 / t0) - (p2 - p0) * (1.0 / (t0 + t1)) + (p2 - p1) * (1.0 / t1)) * t1;
        V m2 = ((p2 - p1) * (1.0 / t1) - (p3 - p1) * (1.0 / (t1 + t2)) + (p3 - p2) * (1.0 / t2)) * t1;
        Segment s;
        s.a = p1 * 2.0 - p2 * 2.0 + m1 + m2;
        s.b = p1 * -3.0 + p2 * 3.0 - m1 * 2.0 - m2;
        s.c = m1;
        s.d = p1;
        s.upFrom = up[i];
        s.upTo = up[i + 1];
        s.chord = p2 - p1;
        s.length = ArcLength(s, 0.0, 1.0);
        // The segment lies within the hull of its Bezier control points.
        const V hull[4] = {s.d, s.d + s.c * (1.0 / 3.0), s.d + s.c * (2.0 / 3.0) + s.b * (1.0 / 3.0),
                           s.a + s.b + s.c + s.d};
        s.center = (hull[0] + hull[1] + hull[2] + hull[3]) * 0.25;
        for (const V& h : hull) {
            s.radius = std::max(s.radius, Norm(h - s.center));
        }
        segments_.push_back(s);
        cumulative_.push_back(cumulative_.back() + s.length);
    }
}

V SplineCurve::At(const Segment& s, double u) {
    return ((s.a * u + s.b) * u + s.c) * u + s.d;
}

V SplineCurve::Velocity(const Segment& s, double u) {
    return (s.a * (3.0 * u) + s.b * 2.0) * u + s.c;
}

V SplineCurve::Acceleration(const Segment& s, double u) {
    return s.a * (6.0 * u) + s.b * 2.0;
}

double SplineCurve::ArcLength(const Segment& s, double u0, double u1) {
    return ArcLengthOf(Speeds(s.a, s.b, s.c), u0, u1);
}

double SplineCurve::SolveLength(const Segment& s, double length) {
    if (length <= 0.0) {
        return 0.0;
    }
    if (length >= s.length) {
        return 1.0;
    }
    // Newton steps on L(u) - length, whose derivative is the speed, kept inside a bracket that
    // halves whenever a step would leave it (near a stop of the curve the speed is no guide).
    const Speeds speeds(s.a, s.b, s.c);
    double lo = 0.0, hi = 1.0;
    double u = length / s.length;
    double at = ArcLengthOf(speeds, 0.0, u);
    for (int i = 0; i < 60; ++i) {
        double g = at - length;
        if (std::fabs(g) < 1e-12 * std::max(1.0, s.length)) {
            break;
        }
        if (g > 0.0) {
            hi = u;
        } else {
            lo = u;
        }
        double speed = speeds.At(Pair{u, u})[0];
        double next = speed > 1e-12 ? u - g / speed : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) {
            next = 0.5 * (lo + hi);
        }
        at += ArcLengthOf(speeds, u, next);
        u = next;
        if (hi - lo < 1e-15) {
            break;
        }
    }
    return u;
}

double SplineCurve::NearestIn(const Segment& s, Vec q, double u0, double u1) {
    auto distance2 = [&](double u) {
        V d = At(s, u) - q;
        return Dot(d, d);
    };
    // g is half the derivative of the squared distance: negative while approaching.
    auto g = [&](double u) { return Dot(At(s, u) - q, Velocity(s, u)); };
    double best = distance2(u0) <= distance2(u1) ? u0 : u1;
    double glo = g(u0), ghi = g(u1);
    if (glo < 0.0 && ghi > 0.0) {
        double lo = u0, hi = u1;
        double u = 0.5 * (lo + hi);
        for (int i = 0; i < 60; ++i) {
            double gu = g(u);
            if (gu < 0.0) {
                lo = u;
            } else {
                hi = u;
            }
            V vel = Velocity(s, u);
            double slope = Dot(vel, vel) + Dot(At(s, u) - q, Acceleration(s, u));
            double next = slope > 0.0 ? u - gu / slope : 0.5 * (lo + hi);
            if (!(next > lo && next < hi)) {
                next = 0.5 * (lo + hi);
            }
            if (std::fabs(next - u) < 1e-14 || hi - lo < 1e-14) {
                u = next;
                break;
            }
            u = next;
        }
        if (distance2(u) < distance2(best)) {
            best = u;
        }
    }
    return best;
}

void SplineCurve::Locate(double fraction, int& segment, double& u) const {
    const int n = SegmentCount();
    double scaled = ClampFraction(fraction) * n;
    segment = std::min(static_cast<int>(scaled), n - 1);
    u = std::clamp(scaled - segment, 0.0, 1.0);
}

double SplineCurve::LengthTo(double fraction) const {
    if (segments_.empty()) {
        return 0.0;
    }
    int i;
    double u;
    Locate(fraction, i, u);
    if (u >= 1.0) {
        return cumulative_[static_cast<size_t>(i) + 1];
    }
    return cumulative_[static_cast<size_t>(i)] + ArcLength(segments_[static_cast<size_t>(i)], 0.0, u);
}

double SplineCurve::FractionAt(double length) const {
    if (segments_.empty() || !(length > 0.0)) {
        return 0.0;
    }
    if (length >= Length()) {
        return 1.0;
    }
    // The segment whose span of arc length holds `length`.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), length);
    size_t i = std::min(static_cast<size_t>(it - cumulative_.begin()) - 1, segments_.size() - 1);
    double u = SolveLength(segments_[i], length - cumulative_[i]);
    return (static_cast<double>(i) + u) / static_cast<double>(segments_.size());
}

void SplineCurve::PlaceAt(double fraction, Vector3& position, Vector3& tangent, Vector3& up) const {
    if (segments_.empty()) {
        position = ToFloat(single_);
        tangent = Vector3::forward;
        up = Vector3::up;
        return;
    }
    int i;
    double u;
    Locate(fraction, i, u);
    const Segment& s = segments_[static_cast<size_t>(i)];
    position = ToFloat(At(s, u));
    V v = Velocity(s, u);
    double speed = Norm(v);
    if (speed < 1e-9) {
        v = s.chord;
        speed = Norm(v);
    }
    tangent = ToFloat(v * (1.0 / speed));
    V w = s.upFrom * (1.0 - u) + s.upTo * u;
    double length = Norm(w);
    // Opposite ups cancel halfway; the first one holds there.
    up = length > 1e-9 ? ToFloat(w * (1.0 / length)) : ToFloat(s.upFrom);
}

Vector3 SplineCurve::Position(double fraction) const {
    Vector3 position, tangent, up;
    PlaceAt(fraction, position, tangent, up);
    return position;
}

Vector3 SplineCurve::Tangent(double fraction) const {
    Vector3 position, tangent, up;
    PlaceAt(fraction, position, tangent, up);
    return tangent;
}

Vector3 SplineCurve::Up(double fraction) const {
    Vector3 position, tangent, up;
    PlaceAt(fraction, position, tangent, up);
    return up;
}

void SplineCurve::SampleSegment(int i, double from, double to, Vec q, bool oneSegment,
                                std::vector<Sample>& out) const {
    const int n = SegmentCount();
    const double u0 = std::clamp(from * n - i, 0.0, 1.0);
    const double u1 = std::clamp(to * n - i, 0.0, 1.0);
    if (u1 <= u0 && !oneSegment) {
        return;
    }
    const int count = std::max(2, static_cast<int>(std::ceil(NEAREST_SAMPLES * (u1 - u0))));
    for (int j = 0; j <= count; ++j) {
        const double u = u0 + (u1 - u0) * j / count;
        const V d = At(segments_[static_cast<size_t>(i)], u) - q;
        out.push_back({i, u, Dot(d, d)});
    }
}

double SplineCurve::Nearest(Vector3 point, double from, double to) const {
    from = ClampFraction(from);
    to = ClampFraction(to);
    if (from > to) {
        std::swap(from, to);
    }
    if (segments_.empty() || from == to || !Finite(point)) {
        return from;
    }
    const int n = SegmentCount();
    V q{point.x, point.y, point.z};
    // A coarse walk over [from, to], segment by segment, ends included, passing over the
    // segments whose ball lies further than the nearest sample so far (with a margin far above
    // rounding, so what it passes over could never have held the nearest sample)...
    Sample best{0, 0.0, INFINITY};
    std::vector<Sample>& samples = nearestScratch_;
    const int first = std::min(static_cast<int>(from * n), n - 1);
    const int last = std::min(static_cast<int>(to * n), n - 1);
    for (int i = first; i <= last; ++i) {
        const Segment& s = segments_[static_cast<size_t>(i)];
        if (std::isfinite(best.distance2) &&
            Norm(s.center - q) - s.radius - 1e-3 > std::sqrt(best.distance2)) {
            continue;
        }
        samples.clear();
        SampleSegment(i, from, to, q, first == last, samples);
        for (const Sample& sample : samples) {
            if (sample.distance2 < best.distance2) {
                best = sample;
            }
        }
    }
    // ...then a refinement in the intervals around the nearest sample; at a segment end the
    // twin sample that starts the next segment is looked at too. The samples of the segments
    // around it are taken again, in the walk's order.
    samples.clear();
    for (int i = std::max(first, best.segment - 2); i <= std::min(last, best.segment + 2); ++i) {
        SampleSegment(i, from, to, q, first == last, samples);
    }
    size_t b = 0;
    for (size_t k = 0; k < samples.size(); ++k) {
        if (samples[k].distance2 == best.distance2 && samples[k].segment == best.segment &&
            samples[k].u == best.u) {
            b = k;
            break;
        }
    }
    double bestFraction = (best.segment + best.u) / n;
    double bestDistance = best.distance2;
    for (long k = static_cast<long>(b) - 2; k <= static_cast<long>(b) + 1; ++k) {
        if (k < 0 || k + 1 >= static_cast<long>(samples.size())) {
            continue;
        }
        const Sample& lo = samples[static_cast<size_t>(k)];
        const Sample& hi = samples[static_cast<size_t>(k) + 1];
        if (lo.segment != hi.segment) {
            continue;
        }
        const Segment& s = segments_[static_cast<size_t>(lo.segment)];
        double u = NearestIn(s, q, lo.u, hi.u);
        V d = At(s, u) - q;
        if (Dot(d, d) < bestDistance) {
            bestDistance = Dot(d, d);
            bestFraction = (lo.segment + u) / n;
        }
    }
    return std::clamp(bestFraction, from, to);
}
