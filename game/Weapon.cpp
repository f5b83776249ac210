/*
 * Turns repeated Fire calls into timed volleys of pooled bullets, and adds effects and player
 * reports to the base stack's activation and destruction. A bullet is taken from the pool, placed
 * at its fire point and only then initialised with its velocity and damage.
 */
#include "game/Weapon.h"

#include "game/Bullet.h"
#include "game/ParticleManager.h"
#include "game/PlayerController.h"
#include "game/PoolManager.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "template/LevelManager.h"

using TamberTemplate::LevelManager;

namespace {
constexpr int WEAPON_APPEAR_EFFECT = 1;
constexpr int BREAK_EFFECT = 2;
constexpr float WEAPON_APPEAR_SCALE = 2.0f;
constexpr float BREAK_EFFECT_HEIGHT = 0.2f;
} // namespace

// The running countdown is left alone, so a new rate first counts after the next volley.
void Weapon::Configure(float rate, std::vector<Ref<Transform>> points, int bulletDamage) {
    firerate = rate;
    firePoints = std::move(points);
    damage = bulletDamage;
}

// The countdown restarts in full, so any overshoot is lost. At a rate of 2 with 0.3 s frames it
// goes 0.5, 0.2, -0.1, giving a volley every 0.6 s. It restarts even when no bullet could leave.
void Weapon::Fire() {
    fireTimer -= Time::deltaTime();
    if (fireTimer > 0.0f) {
        return;
    }
    PoolManager* pools = PoolManager::instance.Get();
    for (const Ref<Transform>& ref : firePoints) {
        Transform* muzzle = ref.Get();
        // The fire point is checked before the pool is asked, so a missing one does not use up a
        // pooled object.
        Transform* shot =
            pools != nullptr && muzzle != nullptr ? pools->GetObjFromPool(BULLET_POOL) : nullptr;
        if (shot == nullptr) {
            continue;
        }
        shot->SetPositionAndRotation(muzzle->position(), muzzle->rotation());
        if (Bullet* bullet = shot->entity().GetComponent<Bullet>()) {
            bullet->Initialize(muzzle->forward() * BULLET_SPEED, damage);
        } else {
            // Back to the pool at once, so a wrong pool does not fill the scene.
            shot->entity().SetActive(false);
            // Reported once per weapon, or each volley would repeat the message.
            if (!reportedBadBullet_) {
                reportedBadBullet_ = true;
                Log::Error("weapon \"" + name() + "\": object pool 0 hands out \"" + shot->entity().name() +
                           "\", which has no Bullet");
            }
        }
    }
    // 1 / 0 is infinite: a weapon without a fire rate fires its first volley only.
    fireTimer = 1.0f / firerate;
}

void Weapon::ActivateStack() {
    BaseStack::ActivateStack();
    if (ParticleManager* particles = ParticleManager::instance.Get()) {
        particles->PlayParticle(WEAPON_APPEAR_EFFECT, transform().position(), Vector3::zero,
                                WEAPON_APPEAR_SCALE);
    }
}

void Weapon::DestroyStack() {
    // An immune weapon skips everything below, including the report that passes a -1 door to the
    // player.
    if (immune) {
        return;
    }
    BaseStack::DestroyStack();
    if (ParticleManager* particles = ParticleManager::instance.Get()) {
        particles->PlayParticle(BREAK_EFFECT, transform().position() + Vector3::up * BREAK_EFFECT_HEIGHT);
    }
    LevelManager* level = LevelManager::instance.Get();
    if (PlayerController* player = PlayerController::Of(level)) {
        player->StackDestroyed(StackType::Weapon);
        player->DoorPassed(-1, StackType::Weapon);
    }
}

void Weapon::Describe(TypeBuilder<Weapon>& t) {
    t.Field("firerate", &Weapon::firerate)
        .Field("firePoints", &Weapon::firePoints)
        .Field("damage", &Weapon::damage);
}

static ComponentRegistration<Weapon> registration("Weapon");
