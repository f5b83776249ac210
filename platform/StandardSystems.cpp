/*
 * Builds the four systems and passes each to the World as a unique_ptr; only the physics also
 * takes the World itself when made.
 */
#include "platform/StandardSystems.h"

#include "platform/World.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/EventSystem.h"

#include <memory>

void InstallStandardSystems(World& world) {
    world.AddSystem(std::make_unique<EventSystem>());
    world.AddSystem(std::make_unique<PhysicsWorld>(world));
    world.AddSystem(std::make_unique<TweenManager>());
    world.AddSystem(std::make_unique<AudioSystem>());
}
