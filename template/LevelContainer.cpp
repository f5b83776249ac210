/*
 * Binds the level root's three fields to their names and registers the component under its own
 * name.
 */
#include "template/LevelContainer.h"

void LevelContainer::Describe(TypeBuilder<LevelContainer>& t) {
    t.Field("splineC", &LevelContainer::splineC)
        .Field("droneStart", &LevelContainer::droneStart)
        .Field("weaponStart", &LevelContainer::weaponStart);
}

static ComponentRegistration<LevelContainer> registration("LevelContainer");
