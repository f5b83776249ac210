/*
 * Sheds a wall's cells as its health falls and passes the craft's touch on to the runner. OnStart
 * fills the health from `maxHealth`, so Damage counts on it having run. The collider's enabled
 * flag marks a standing wall: Damage clears it at the burst, and the contact handler ignores the
 * wall from then on.
 */
#include "game/HitTarget.h"

#include "core/Random.h"
#include "game/PlayerController.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "template/LevelManager.h"

using TamberTemplate::LevelManager;

void HitTarget::OnStart() {
    health = maxHealth;
    if (!cellParent) {
        Log::Error("HitTarget on \"" + name() + "\" has no cellParent, so it has no cells to lose");
    }
}

void HitTarget::SetBonus() {
    bonus = true;
}

void HitTarget::Damage(int dmg) {
    Transform& wall = transform();
    if (wall.childCount() > 0) {
        Entity& model = wall.GetChild(0)->entity();
        if (model.activeSelf()) {
            model.SetActive(false);
            if (Transform* cells = cellParent.Get()) {
                cells->entity().SetActive(true);
            }
        }
    }

    health -= dmg;
    Transform* cells = cellParent.Get();
    const bool standing = health >= 1;
    if (!standing) {
        if (Collider* own = GetComponent<Collider>()) {
            own->SetEnabled(false);
        }
    }
    // Comes after the collider is switched off, so a wall without cells still bursts.
    if (cells == nullptr) {
        return;
    }

    const Vector3 origin = wall.position();
    // With maxHealth 100 and health 50, r is 0.655: a cell 0.7 out goes, one 0.6 out stays. Past
    // zero health r turns negative but its square grows again, which is why the test below also
    // asks for `standing`.
    const float r = static_cast<float>(health) / static_cast<float>(maxHealth) * RANGE;
    const float rSquared = r * r;
    // Knocking a cell off neither moves nor removes it from the list (it stays a child for its
    // last 1.5 s), so the walk goes by index over the live list without copying it.
    for (int i = 0; i < cells->childCount(); ++i) {
        Transform* cell = cells->GetChild(i);
        if (cell->entity().destroyed()) {
            continue;
        }
        const Vector3 d = cell->position() - origin;
        if (standing && (d.sqrMagnitude() < rSquared || Vector3::Dot(d, Vector3::up) <= -LOW_CELL_DEPTH)) {
            continue;
        }
        KnockOff(*cell, d);
    }
}

void HitTarget::KnockOff(Transform& cell, Vector3 offset) {
    const float k = Random::Range(3.0f, 6.0f);
    if (Rigidbody* body = cell.entity().GetComponent<Rigidbody>()) {
        // Released first, because physics moves a body only once it is no longer kinematic.
        body->isKinematic = false;
        body->AddVelocityChange(offset * k);
    }
    world().Destroy(cell.entity(), CELL_LIFETIME);
}

void HitTarget::OnTriggerContact(Collider& other) {
    Collider* own = GetComponent<Collider>();
    if (LevelManager::gameEnded || own == nullptr || !own->enabled() ||
        !other.entity().CompareTag("Player")) {
        return;
    }
    LevelManager* manager = LevelManager::instance.Get();
    PlayerController* runner = PlayerController::Of(manager);
    if (runner == nullptr) {
        Log::Error("HitTarget on \"" + name() + "\" was touched by \"" + other.name() +
                   "\" but there is no runner (LevelManager.player) to tell");
        return;
    }
    if (bonus) {
        // A bonus wall takes no damage here and its collider stays on; the runner's own once-only
        // guard absorbs further touches.
        runner->HittedBonusWall(true);
        return;
    }
    runner->DegradeMost();
    Damage(999);
}

bool HitTarget::ValidateData(std::string& error) const {
    // Damage divides by `maxHealth`, so zero must not get through.
    if (maxHealth < 1) {
        error = "maxHealth must be at least 1 (it is " + std::to_string(maxHealth) + ")";
        return false;
    }
    return true;
}

void HitTarget::Describe(TypeBuilder<HitTarget>& t) {
    t.Field("maxHealth", &HitTarget::maxHealth).Field("cellParent", &HitTarget::cellParent);
}

static ComponentRegistration<HitTarget> registration("HitTarget");
