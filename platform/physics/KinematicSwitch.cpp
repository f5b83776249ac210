/*
 * Passes a flip on to the owner's PhysicsWorld; without one, nothing is told.
 */
#include "platform/physics/KinematicSwitch.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

void KinematicSwitch::Flipped() {
    if (owner_.physics_ != nullptr) {
        owner_.physics_->KinematicSwitched(owner_);
    }
}
