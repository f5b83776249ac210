#pragma once
// The root component of every level object: the path the craft flies and the drone and weapon
// levels it starts with (a negative weapon level starts without a weapon). LevelManager finds it
// on the root of the level it builds and hands it to the runner.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/spline/SplinePath.h"

class LevelContainer : public Component {
public:
    Ref<SplinePath> splineC;
    int droneStart = 0;
    int weaponStart = 0;

    static void Describe(TypeBuilder<LevelContainer>& t);
};
