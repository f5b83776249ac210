#pragma once
// What the game was launched with beyond the engine's own options: a level number asked for on
// the command line (--level N). It stands in for the level number the game scene would
// otherwise play: the scene's value in the editor, the saved one on the phone players. A front
// end puts it on the World before the first scene loads; GameManager reads it.

#include "platform/World.h"
#include "platform/WorldSystem.h"

#include <memory>
#include <optional>

namespace TamberTemplate {

class LaunchSettings : public WorldSystem {
public:
    std::optional<int> level;

    // The World's settings, made on first use.
    static LaunchSettings& Of(World& world) {
        if (LaunchSettings* settings = world.GetSystem<LaunchSettings>()) {
            return *settings;
        }
        return world.AddSystem(std::make_unique<LaunchSettings>());
    }
};

} // namespace TamberTemplate
