#pragma once
// The craft's runner. This first cut holds only what the level lifecycle needs: Initialize takes
// the level's path and starting drone and weapon levels when LevelManager builds a level. Flying
// the path, steering, the stacks, firing and the finish sequence belong to the full runner, which
// extends this class in place.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class SplinePath;

class PlayerController : public Component {
public:
    Ref<SplinePath> splineC;
    int currentWeapon = -1;
    int currentVehicle = -1;

    // Reads LevelManager.instance.level: its path and its starting levels.
    void Initialize();

    static void Describe(TypeBuilder<PlayerController>& t);
};
