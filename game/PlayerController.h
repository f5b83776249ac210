#pragma once
// The craft's runner. This first cut holds only what the level lifecycle needs: Initialize,
// called by LevelManager once it has built the level, takes the level's path, puts the craft on
// the path point nearest to where the scene placed it (the distance flown counts on from there)
// and takes the level's starting drone and weapon levels. Flying the path, steering, switching
// the drone and weapon models, firing and the finish sequence belong to the full runner, which
// extends this class in place.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/spline/SplinePath.h"

class PlayerController : public Component {
public:
    Ref<SplinePath> splineC;
    float movedDist = 0.0f;
    int currentWeapon = -1;
    int currentVehicle = -1;

    // Reads LevelManager.instance.level: its path and its starting levels.
    void Initialize();

    static void Describe(TypeBuilder<PlayerController>& t);
};
