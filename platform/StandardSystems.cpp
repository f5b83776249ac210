#include "platform/StandardSystems.h"

#include "platform/World.h"

void InstallStandardSystems(World& world) {
    (void)world;
}
