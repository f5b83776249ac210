#include "game/PlayerController.h"

#include "game/LevelContainer.h"
#include "platform/Log.h"
#include "template/LevelManager.h"

using TamberTemplate::LevelManager;

void PlayerController::Initialize() {
    LevelManager* manager = LevelManager::instance.Get();
    LevelContainer* level = manager != nullptr ? manager->level.Get() : nullptr;
    if (level == nullptr) {
        Log::Error("PlayerController on \"" + name() + "\": there is no level to start on");
        return;
    }
    splineC = level->splineC;
    currentVehicle = level->droneStart;
    currentWeapon = level->weaponStart;
}

void PlayerController::Describe(TypeBuilder<PlayerController>&) {}

static ComponentRegistration<PlayerController> registration("PlayerController");
