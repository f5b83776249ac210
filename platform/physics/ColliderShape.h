#pragma once
// A collider's shape placed in the world: an oriented box (centre, three unit axes, half
// extents along them) or a sphere. The exact tests behind trigger contacts and casts live here;
// they treat shapes as closed, so shapes that only touch overlap.
//
// Casts take a unit direction and report the distance to the first surface point within
// maxDistance. A cast that starts inside (or, for a sphere cast, overlapping) the shape hits at
// distance 0 at the origin with the normal facing back along the cast.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "platform/physics/Bounds.h"

struct CastResult {
    float distance = 0.0f;
    Vector3 point;
    Vector3 normal;
};

struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere };

    Kind kind = Kind::Sphere;
    Vector3 center;
    // Box only: the box's local x, y and z axes in the world, and its half size along each.
    Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
    Vector3 halfExtents;
    // Sphere only.
    float radius = 0.0f;

    static ColliderShape Box(Vector3 center, Quaternion rotation, Vector3 halfExtents);
    static ColliderShape Sphere(Vector3 center, float radius);

    Bounds bounds() const {
        const Vector3 r = reach();
        return {center - r, center + r};
    }
    // How far the shape reaches from its centre along each world axis, which moving leaves as it is.
    Vector3 reach() const;
    // The point of the shape nearest to `p`; `p` itself when it lies inside.
    Vector3 ClosestPoint(Vector3 p) const;

    static bool Overlap(const ColliderShape& a, const ColliderShape& b);
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, CastResult& result) const;
    bool SphereCast(Vector3 origin, float castRadius, Vector3 direction, float maxDistance,
                    CastResult& result) const;
};
