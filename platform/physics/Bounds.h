#pragma once
// An axis-aligned box in world space, given by its corners. Closed: boxes that only touch
// intersect, so the broad phase never drops a pair the exact tests would call touching.

#include "core/Vector3.h"

struct Bounds {
    Vector3 min;
    Vector3 max;

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }

    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    bool Contains(Vector3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    void Encapsulate(const Bounds& o) {
        min = Vector3::Min(min, o.min);
        max = Vector3::Max(max, o.max);
    }
    Bounds Expanded(float amount) const {
        Vector3 e{amount, amount, amount};
        return {min - e, max + e};
    }
};
