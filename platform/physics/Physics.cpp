/*
 * Forwards each query to the PhysicsWorld of the current World, looked up afresh on each call, so
 * no pointer is kept here across a change of World. With no physics to ask, each function supplies
 * its own empty or default answer.
 */
#include "platform/physics/Physics.h"

#include "platform/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

PhysicsWorld* CurrentPhysics() {
    World* world = World::Current();
    return world != nullptr ? world->GetSystem<PhysicsWorld>() : nullptr;
}

} // namespace

namespace Physics {

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    PhysicsWorld* physics = CurrentPhysics();
    if (physics == nullptr) {
        // The cast that would empty the record is not reached here, so without this an old hit
        // would survive the miss.
        hit = RaycastHit{};
        return false;
    }
    return physics->Raycast(ray, hit, maxDistance, layerMask);
}

bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
}

bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                int layerMask) {
    PhysicsWorld* physics = CurrentPhysics();
    if (physics == nullptr) {
        hit = RaycastHit{};
        return false;
    }
    return physics->SphereCast(origin, radius, direction, hit, maxDistance, layerMask);
}

std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask) {
    std::vector<Collider*> results;
    if (PhysicsWorld* physics = CurrentPhysics()) {
        physics->OverlapSphere(center, radius, layerMask, results);
    }
    return results;
}

Vector3 gravity() {
    PhysicsWorld* physics = CurrentPhysics();
    // Default-built settings supply the gravity when there is no physics.
    return physics != nullptr ? physics->settings().gravity() : PhysicsSettings().gravity();
}

void ReserveForScene() {
    if (PhysicsWorld* physics = CurrentPhysics()) {
        physics->ReserveForScene();
    }
}

} // namespace Physics
