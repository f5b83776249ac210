/*
 * Launches a reusable bullet and decides when its flight ends, by distance in OnPhysicsStep or by
 * contact in BulletHit, in both cases by switching the object off.
 */
#include "game/Bullet.h"

#include "game/HitTarget.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TrailRenderer.h"

void Bullet::Initialize(Vector3 bulletDir, int damage) {
    // The range is measured from here, so the bullet must stand at its launch point before this
    // call.
    befPos = transform().position();
    if (TrailRenderer* trail = GetComponent<TrailRenderer>()) {
        // The object is reused; without this the trail could stretch from its last flight to the
        // new start.
        trail->Clear();
    }
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        body->velocity = bulletDir;
    } else {
        Log::Error("bullet \"" + name() + "\" has no rigid body to fly with");
    }
    dmg = damage;
}

void Bullet::OnPhysicsStep() {
    // Compares squared lengths, 100 * 100 = 10000, which spares a square root in each step.
    if ((transform().position() - befPos).sqrMagnitude() >= MAX_RANGE * MAX_RANGE) {
        entity().SetActive(false);
    }
}

void Bullet::OnTriggerContact(Collider& other) {
    BulletHit(other.transform());
}

void Bullet::BulletHit(Transform& hitObj) {
    Entity& hit = hitObj.entity();
    if (HitTarget* target = hit.GetComponent<HitTarget>()) {
        target->Damage(dmg);
    }
    // A bullet that passes through flies on with the same damage and can hit further targets.
    if (!hit.CompareTag("BulletPass")) {
        entity().SetActive(false);
    }
}

static ComponentRegistration<Bullet> registration("Bullet");
