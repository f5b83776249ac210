#pragma once
// A rigid body. Its colliders are those on its entity and on descendants that have no nearer
// body of their own. A trigger contact needs a body on at least one side; colliders of the same
// body never touch each other.
//
// Kinematic bodies are moved by their transform like anything else. Dynamic bodies are moved
// by the physics step: gravity (when `useGravity`), then drag, then `velocity`. From the step a
// body turns dynamic its world placement belongs to the physics: its ancestors' motion no
// longer carries it (the pose is rewritten every step and at the end of every frame). Placing
// the body's own transform still moves it (a pooled bullet put at a muzzle). There is no
// collision response; mass plays no part. The Component enabled switch does not matter.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/KinematicSwitch.h"

#include <cstdint>

class PhysicsWorld;

class Rigidbody final : public Component {
public:
    KinematicSwitch isKinematic{*this};
    bool useGravity = true;
    // Per second: each step scales the velocity by 1 / (1 + drag * dt).
    float drag = 0.0f;
    // World units per second.
    Vector3 velocity;

    // An instant change of velocity, mass ignored.
    void AddVelocityChange(Vector3 change) { velocity += change; }

    ~Rigidbody() override;
    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<Rigidbody>& t);

private:
    friend class KinematicSwitch;
    friend class PhysicsWorld;

    PhysicsWorld* physics_ = nullptr;
    int32_t slot_ = -1;
    // On the physics' list of bodies the step visits (set while it may be dynamic).
    bool listed_ = false;
    // The first of the colliders this is the nearest body of, by their proxies, or -1.
    int32_t firstHeld_ = -1;
    // The pose the physics owns while the body is dynamic, and what it last wrote, so a change
    // made by the game (a teleport) can be told from an ancestor's motion.
    bool simulating_ = false;
    Vector3 position_;
    Quaternion rotation_;
    Vector3 writtenLocalPosition_;
    Quaternion writtenLocalRotation_;
    uint64_t writtenVersion_ = 0;
};
