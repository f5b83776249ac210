#include "platform/StandardSystems.h"

#include "platform/World.h"
#include "platform/physics/PhysicsWorld.h"

#include <memory>

void InstallStandardSystems(World& world) {
    world.AddSystem(std::make_unique<PhysicsWorld>(world));
}
