#pragma once
// A half-line from `origin` along `direction` (unit length by convention): camera rays through
// screen points and the physics casts both use it.

#include "core/Vector3.h"

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float d) const;
};

inline Vector3 Ray::GetPoint(float d) const {
    return origin + direction * d;
}
