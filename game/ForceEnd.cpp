/*
 * Turns the craft's contact with this trigger into the runner's bonus end, passing false so that
 * nothing is popped; the collider's enabled flag is the only state kept here.
 */
#include "game/ForceEnd.h"

#include "game/PlayerController.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/physics/Collider.h"
#include "template/LevelManager.h"

using TamberTemplate::LevelManager;

void ForceEnd::OnTriggerContact(Collider& other) {
    Collider* own = GetComponent<Collider>();
    if (own == nullptr || !own->enabled() || !other.entity().CompareTag("Player")) {
        return;
    }
    // Goes off before the runner is looked up, so a missing runner is reported once.
    own->SetEnabled(false);
    LevelManager* manager = LevelManager::instance.Get();
    PlayerController* runner = PlayerController::Of(manager);
    if (runner == nullptr) {
        Log::Error("ForceEnd on \"" + name() +
                   "\" fired but there is no runner (LevelManager.player) to stop");
        return;
    }
    runner->HittedBonusWall(false);
}

static ComponentRegistration<ForceEnd> registration("ForceEnd");
