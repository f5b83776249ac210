#pragma once
// Casts and overlap queries against the current World's colliders, for game code:
//
//   RaycastHit hit;
//   if (Physics::Raycast(Ray{origin, forward}, hit, 15.0f, LayerMask::GetMask({"PlayerDetector"}))) { ... }
//
// Casts return the nearest hit within maxDistance on the layers of the mask, triggers included;
// they skip disabled colliders and inactive entities and report a collider they start inside
// at distance 0. The hit record is emptied first, so a miss leaves it empty. Without a World
// every query misses.

#include "core/Ray.h"
#include "core/Vector3.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

#include <limits>
#include <vector>

class Collider;

namespace Physics {

inline constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
             int layerMask = LayerMask::DefaultRaycastLayers());
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
             int layerMask = LayerMask::DefaultRaycastLayers());
bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                float maxDistance = INFINITE_DISTANCE, int layerMask = LayerMask::DefaultRaycastLayers());
// The colliders overlapping the sphere now; the pointers are for the length of the caller's
// step only.
std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = LayerMask::EVERYTHING);
Vector3 gravity();
// Room in the current World's physics for every collider and rigid body in its tree now (see
// PhysicsWorld::ReserveForScene).
void ReserveForScene();

} // namespace Physics
