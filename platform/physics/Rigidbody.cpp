/*
 * Ties a body's stay in the physics to its lifetime: it joins on creation, if the World has a
 * PhysicsWorld, and leaves on destruction.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/World.h"
#include "platform/physics/PhysicsWorld.h"

// Repeats OnDestroy's test, for a body deleted while physics_ is still set.
Rigidbody::~Rigidbody() {
    if (physics_ != nullptr) {
        physics_->Unregister(*this);
    }
}

void Rigidbody::OnCreate() {
    if (PhysicsWorld* physics = world().GetSystem<PhysicsWorld>()) {
        physics->Register(*this);
    }
}

void Rigidbody::OnDestroy() {
    if (physics_ != nullptr) {
        physics_->Unregister(*this);
    }
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("drag", &Rigidbody::drag)
        .Field("velocity", &Rigidbody::velocity);
}

static ComponentRegistration<Rigidbody> registration("Rigidbody");
