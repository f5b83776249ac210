#include "game/PlayerController.h"

#include "game/LevelContainer.h"
#include "platform/Entity.h"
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
    if (SplinePath* path = splineC.Get()) {
        SplineSample start = path->Project(transform().position(), 0.0f, 1.0f);
        movedDist = path->PathLength(0.0f, start.fraction);
        transform().SetPositionAndRotation(start.position, start.rotation);
    } else {
        Log::Error("the level \"" + level->name() + "\" has no path (LevelContainer.splineC) for \"" +
                   name() + "\" to fly");
    }
    currentVehicle = level->droneStart;
    currentWeapon = level->weaponStart;
}

void PlayerController::Describe(TypeBuilder<PlayerController>&) {}

static ComponentRegistration<PlayerController> registration("PlayerController");
