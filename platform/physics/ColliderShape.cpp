/*
 * Answers closest-point, overlap, ray and sphere-cast queries for boxes and spheres. Box and
 * Sphere build shapes with non-negative sizes, which the tests rely on. Most box queries work in
 * the box's own frame, reached through ToLocal, where its faces line up with the coordinate axes.
 * Touching counts as overlapping, and a cast that starts in contact reports distance zero with a
 * normal against its direction. Casts expect a unit direction, since the ray parameter is used
 * directly as the distance.
 */
#include "platform/physics/ColliderShape.h"

#include <cmath>
#include <limits>

namespace {

// Absorbs rounding in the separating-axis test when two box edges are nearly parallel and
// their cross product is close to zero.
constexpr float SAT_EPSILON = 1e-6f;
constexpr float INF = std::numeric_limits<float>::infinity();

float Dot(Vector3 a, Vector3 b) {
    return Vector3::Dot(a, b);
}

// The entry distance of a ray into a sphere, ignoring hits behind the origin; false on a miss.
bool RayEnterSphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
    // Solves t² + 2bt + q = 0, which takes `d` to be of unit length. From (0, 0, -5) along +z
    // towards a unit sphere at the origin, b is -5, q is 24 and disc is 1, so t is 4.
    Vector3 m = o - c;
    float b = Dot(m, d);
    float q = Dot(m, m) - r * r;
    // Outside the sphere and heading away from its centre: no hit ahead.
    if (q > 0.0f && b > 0.0f) {
        return false;
    }
    float disc = b * b - q;
    if (disc < 0.0f) {
        return false;
    }
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

// The entry distance of a ray into the side of a cylinder around the segment from `p` along
// unit `u` for `length`; the end caps are left to spheres at the ends.
bool RayEnterCylinder(Vector3 o, Vector3 d, Vector3 p, Vector3 u, float length, float r, float& t) {
    Vector3 m = o - p;
    // Removing the parts along `u` leaves a ray against a circle in the plane across the axis.
    // `dp` is generally shorter than unit length, so the quadratic keeps its leading coefficient
    // `a`.
    Vector3 dp = d - u * Dot(d, u);
    Vector3 mp = m - u * Dot(m, u);
    float a = Dot(dp, dp);
    // A ray parallel to the axis can enter only through an end, which is the spheres' part; this
    // also avoids dividing by almost zero.
    if (a < 1e-12f) {
        return false;
    }
    float b = Dot(mp, dp);
    float c = Dot(mp, mp) - r * r;
    float disc = b * b - a * c;
    if (disc < 0.0f) {
        return false;
    }
    t = (-b - std::sqrt(disc)) / a;
    if (t < 0.0f) {
        return false;
    }
    // Where the hit lies along the segment; the infinite cylinder beyond either end does not
    // count.
    float s = Dot(m + d * t, u);
    return s >= 0.0f && s <= length;
}

// The axes are perpendicular unit vectors, so three dot products undo the rotation. No translation
// is applied: for a point, pass its offset from the box centre; a direction goes in as it is.
Vector3 ToLocal(const ColliderShape& box, Vector3 v) {
    return {Dot(v, box.axes[0]), Dot(v, box.axes[1]), Dot(v, box.axes[2])};
}

Vector3 ToWorld(const ColliderShape& box, Vector3 v) {
    return box.axes[0] * v.x + box.axes[1] * v.y + box.axes[2] * v.z;
}

// Separating-axis test: the boxes are apart exactly when their projections leave a gap on one of
// 15 axes, namely the three face axes of each and the nine edge cross products. `r` expresses b's
// axes in a's frame, so the whole test runs there. Comparing with > lets touching boxes overlap:
// two aligned boxes of half size 1 with centres 2 apart have reaches summing to just over 2.
bool BoxBox(const ColliderShape& a, const ColliderShape& b) {
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + SAT_EPSILON;
        }
    }
    Vector3 tw = b.center - a.center;
    float t[3] = {Dot(tw, a.axes[0]), Dot(tw, a.axes[1]), Dot(tw, a.axes[2])};
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;

    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ra + rb) {
            return false;
        }
    }
    // The same test on b's face axes, with the centre offset projected onto each through `r`.
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float rb = eb[j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) {
            return false;
        }
    }
    // The nine cross products of an edge of each box.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3;
        int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3;
            int j2 = (j + 2) % 3;
            // The cross product is not normalised: both reaches and the distance carry the same
            // length factor, so the comparison still holds.
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > ra + rb) {
                return false;
            }
        }
    }
    return true;
}

// A centre inside the box is its own closest point, so the distance is about zero and the pair
// overlaps.
bool SphereBox(const ColliderShape& sphere, const ColliderShape& box) {
    Vector3 d = sphere.center - box.ClosestPoint(sphere.center);
    return d.sqrMagnitude() <= sphere.radius * sphere.radius;
}

// Inside or touching: the start of a cast that already overlaps.
CastResult StartedInside(Vector3 origin, Vector3 direction) {
    return {0.0f, origin, -direction};
}

} // namespace

ColliderShape ColliderShape::Box(Vector3 center, Quaternion rotation, Vector3 halfExtents) {
    ColliderShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.axes[0] = rotation * Vector3::right;
    s.axes[1] = rotation * Vector3::up;
    s.axes[2] = rotation * Vector3::forward;
    // A negative scale on an axis would give a negative half size, turning the clamp ranges and
    // reach sums inside out.
    s.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    return s;
}

ColliderShape ColliderShape::Sphere(Vector3 center, float radius) {
    ColliderShape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = std::fabs(radius);
    return s;
}

Vector3 ColliderShape::reach() const {
    if (kind == Kind::Sphere) {
        return {radius, radius, radius};
    }
    // The box's reach along each world axis: its axes' components there, weighted by the half size.
    const Vector3& h = halfExtents;
    // For a box of half size 1 turned 45 degrees about y, the x reach is 0.707 + 0 + 0.707, about
    // 1.414.
    return {std::fabs(axes[0].x) * h.x + std::fabs(axes[1].x) * h.y + std::fabs(axes[2].x) * h.z,
            std::fabs(axes[0].y) * h.x + std::fabs(axes[1].y) * h.y + std::fabs(axes[2].y) * h.z,
            std::fabs(axes[0].z) * h.x + std::fabs(axes[1].z) * h.y + std::fabs(axes[2].z) * h.z};
}

Vector3 ColliderShape::ClosestPoint(Vector3 p) const {
    if (kind == Kind::Sphere) {
        Vector3 d = p - center;
        float sq = d.sqrMagnitude();
        if (sq <= radius * radius) {
            return p;
        }
        // The point is outside here, so `sq` is above zero and the division is sound even for a
        // sphere of radius zero.
        return center + d * (radius / std::sqrt(sq));
    }
    Vector3 local = ToLocal(*this, p - center);
    Vector3 clamped{Mathf::Clamp(local.x, -halfExtents.x, halfExtents.x),
                    Mathf::Clamp(local.y, -halfExtents.y, halfExtents.y),
                    Mathf::Clamp(local.z, -halfExtents.z, halfExtents.z)};
    return center + ToWorld(*this, clamped);
}

bool ColliderShape::Overlap(const ColliderShape& a, const ColliderShape& b) {
    if (a.kind == Kind::Sphere && b.kind == Kind::Sphere) {
        float r = a.radius + b.radius;
        return (a.center - b.center).sqrMagnitude() <= r * r;
    }
    if (a.kind == Kind::Sphere) {
        return SphereBox(a, b);
    }
    if (b.kind == Kind::Sphere) {
        return SphereBox(b, a);
    }
    return BoxBox(a, b);
}

bool ColliderShape::Raycast(Vector3 origin, Vector3 direction, float maxDistance, CastResult& result) const {
    if (kind == Kind::Sphere) {
        if ((origin - center).sqrMagnitude() <= radius * radius) {
            result = StartedInside(origin, direction);
            return true;
        }
        float t;
        if (!RayEnterSphere(origin, direction, center, radius, t) || t > maxDistance) {
            return false;
        }
        result.distance = t;
        result.point = origin + direction * t;
        result.normal = (result.point - center).normalized();
        return true;
    }

    // Slab test: each axis gives the interval of distances in which the ray is between two
    // opposite faces, and the ray is in the box where all three intervals overlap. With h = 1, o.x
    // = -3 and d.x = 1, the x interval is 2 to 4.
    Vector3 o = ToLocal(*this, origin - center);
    Vector3 d = ToLocal(*this, direction);
    float tEnter = -INF;
    float tExit = INF;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        float h = halfExtents[i];
        // Parallel to this pair of faces: starting outside them is a miss, while starting between
        // them puts no limit on the interval.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h) {
                return false;
            }
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-h - o[i]) * inv;
        float t2 = (h - o[i]) * inv;
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        // The last slab entered is the face that is hit, so its axis is kept for the normal.
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
        }
        tExit = std::min(tExit, t2);
    }
    if (tEnter > tExit || tExit < 0.0f) {
        return false;
    }
    // The interval contains the start. This also catches a ray for which no axis was recorded, so
    // enterAxis is valid below.
    if (tEnter <= 0.0f) {
        result = StartedInside(origin, direction);
        return true;
    }
    if (tEnter > maxDistance) {
        return false;
    }
    result.distance = tEnter;
    result.point = origin + direction * tEnter;
    // The face hit looks back along the ray: moving towards +x in the box's frame enters through
    // the -x face.
    result.normal = axes[enterAxis] * (d[enterAxis] > 0.0f ? -1.0f : 1.0f);
    return true;
}

bool ColliderShape::SphereCast(Vector3 origin, float castRadius, Vector3 direction, float maxDistance,
                               CastResult& result) const {
    if ((origin - ClosestPoint(origin)).sqrMagnitude() <= castRadius * castRadius) {
        result = StartedInside(origin, direction);
        return true;
    }
    float best = INF;
    if (kind == Kind::Sphere) {
        float t;
        // Sweeping a sphere at a sphere equals casting its centre at one grown by the cast radius.
        if (RayEnterSphere(origin, direction, center, radius + castRadius, t)) {
            best = t;
        }
    } else {
        // The swept sphere meets the box where the cast's centre line meets the box grown by
        // the radius with rounded edges: six shifted faces, twelve edge cylinders and eight
        // corner spheres. Starting outside, the first surface hit is the entry.
        Vector3 o = ToLocal(*this, origin - center);
        Vector3 d = ToLocal(*this, direction);
        const Vector3& h = halfExtents;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(d[i]) < 1e-12f) {
                continue;
            }
            int j = (i + 1) % 3;
            int k = (i + 2) % 3;
            // Only the face turned towards the ray can be entered. With h = 1, castRadius 0.5, o =
            // -3 and d = 1 on this axis, the shifted face is at -1.5 and t is 1.5.
            float face = d[i] > 0.0f ? -(h[i] + castRadius) : h[i] + castRadius;
            float t = (face - o[i]) / d[i];
            if (t >= 0.0f && t < best) {
                Vector3 p = o + d * t;
                // The shifted face is no wider than the original one; hits beyond its edges belong
                // to the cylinders and corner spheres.
                if (std::fabs(p[j]) <= h[j] && std::fabs(p[k]) <= h[k]) {
                    best = t;
                }
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            int j = (axis + 1) % 3;
            int k = (axis + 2) % 3;
            // Each pass takes the four edges parallel to `axis`; sj and sk choose the signs of
            // their other two coordinates.
            Vector3 u;
            u[axis] = 1.0f;
            for (int sj = -1; sj <= 1; sj += 2) {
                for (int sk = -1; sk <= 1; sk += 2) {
                    Vector3 start;
                    start[axis] = -h[axis];
                    start[j] = static_cast<float>(sj) * h[j];
                    start[k] = static_cast<float>(sk) * h[k];
                    float t;
                    if (RayEnterCylinder(o, d, start, u, 2.0f * h[axis], castRadius, t) && t < best) {
                        best = t;
                    }
                }
            }
        }
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of `corner` choose the signs: 5 gives (h.x, -h.y, h.z).
            Vector3 c{(corner & 1) ? h.x : -h.x, (corner & 2) ? h.y : -h.y, (corner & 4) ? h.z : -h.z};
            float t;
            if (RayEnterSphere(o, d, c, castRadius, t) && t < best) {
                best = t;
            }
        }
    }
    if (!(best <= maxDistance)) {
        return false;
    }
    // The sphere's centre on contact. The reported point is the nearest one on the shape, while
    // the distance is how far the centre travelled.
    Vector3 c = origin + direction * best;
    Vector3 contact = ClosestPoint(c);
    Vector3 n = (c - contact).normalized();
    result.distance = best;
    result.point = contact;
    // A zero `n` gives no direction, as when the centre lands on the contact point itself, so the
    // reversed cast direction is used.
    result.normal = n == Vector3::zero ? -direction : n;
    return true;
}
