#pragma once
// What a cast found: the nearest hit's point on the collider's surface, the surface normal
// there, the distance travelled along the cast, the collider and the collider's own entity.
// A cast empties it first, so after a miss it reads as empty (no collider). A cast that starts
// inside a collider reports it at distance 0, at the cast's origin, with the normal facing
// back along the cast.

#include "core/Ref.h"
#include "core/Vector3.h"

class Collider;
class Entity;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Ref<Collider> collider;
    Ref<Entity> entity;

    // The hit entity's transform, or null for an empty record (or a hit since destroyed).
    Transform* transform() const;
    explicit operator bool() const { return static_cast<bool>(collider); }
};
