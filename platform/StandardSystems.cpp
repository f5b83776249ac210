#include "platform/StandardSystems.h"

#include "platform/World.h"
#include "platform/tween/TweenManager.h"

#include <memory>

void InstallStandardSystems(World& world) {
    world.AddSystem(std::make_unique<TweenManager>());
}
