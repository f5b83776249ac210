#pragma once
// A half-line for casts: an origin and a unit direction. A zero direction stays zero and hits
// nothing.

#include "core/Vector3.h"

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;

    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
