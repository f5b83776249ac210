/*
 * Ties a collider's component events to the physics world: creation registers it, activation and
 * switching touch it, deactivation drops its contacts, and destruction unregisters it. While
 * physics_ is null, these notices are skipped.
 */
#include "platform/physics/Collider.h"

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

Collider::~Collider() {
    if (physics_ != nullptr) {
        physics_->Unregister(*this);
    }
}

void Collider::ShapeChanged() {
    // Counted even while physics_ is null, so a change made outside any physics world still shows
    // in the revision.
    ++shapeRevision_;
    if (physics_ != nullptr) {
        physics_->ShapeChanged(*this);
    }
}

ColliderShape Collider::WorldShape() const {
    return ShapeAt(transform().worldPose());
}

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody>();
}

void Collider::OnCreate() {
    if (PhysicsWorld* physics = world().GetSystem<PhysicsWorld>()) {
        physics->Register(*this);
    }
}

void Collider::OnDestroy() {
    if (physics_ != nullptr) {
        physics_->Unregister(*this);
    }
}

void Collider::OnActivated() {
    if (physics_ != nullptr) {
        physics_->Touch(*this);
    }
}

void Collider::OnEnabledChanged() {
    if (physics_ != nullptr) {
        physics_->Touch(*this);
    }
}

void Collider::OnDeactivated() {
    if (physics_ != nullptr) {
        physics_->ForgetContacts(*this);
    }
}
