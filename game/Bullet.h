#pragma once
// The projectile of object pool 0. Its object carries a rigid body (no gravity: the bullet only
// sets its velocity), a trail and a trigger collider on the layer "Bullet". Launched by
// Initialize, it flies straight under the physics and reacts to the first collider it touches:
// a HitTarget there takes the bullet's damage, and unless that object is tagged "BulletPass"
// the bullet switches itself off, which hands it back to its pool. A bullet that has flown
// MAX_RANGE units from its launch point without being stopped goes back too, so missed shots
// do not pile up for the rest of the level.

#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Transform;

class Bullet : public Component {
public:
    static constexpr float MAX_RANGE = 100.0f;

    // `bulletDir` is the velocity (direction times speed).
    void Initialize(Vector3 bulletDir, int damage);

    int damage() const { return dmg; }
    Vector3 launchPoint() const { return befPos; }

    void OnPhysicsStep() override;
    void OnTriggerContact(Collider& other) override;

    static void Describe(TypeBuilder<Bullet>&) {}

private:
    void BulletHit(Transform& hitObj);

    Vector3 befPos;
    int dmg = 0;
};
