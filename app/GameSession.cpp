/*
 * Turns the command line into world options, owns the world built from them, and starts or reloads
 * its scene. Start loads scene 0 and has to succeed before Restart has a scene to reload.
 */
#include "app/GameSession.h"

#include "platform/content/Content.h"

#include <ostream>

WorldOptions GameSession::OptionsFor(const CommandLine& commandLine, HapticDevice* hapticDevice) {
    WorldOptions options;
    options.contentRoot = commandLine.contentDir;
    options.savePath = commandLine.savePath.value_or("");
    // Every choice other than Editor runs as the Android player.
    options.platform =
        commandLine.platform == PlatformChoice::Editor ? PlatformKind::Editor : PlatformKind::AndroidPlayer;
    options.seed = commandLine.seed;
    options.level = commandLine.level;
    options.frameTime = static_cast<float>(commandLine.dt);
    options.screenSize = {static_cast<float>(commandLine.size.width),
                          static_cast<float>(commandLine.size.height)};
    options.hapticDevice = hapticDevice;
    return options;
}

GameSession::GameSession(WorldOptions options) : world_(std::make_unique<World>(std::move(options))) {}

GameSession::GameSession(const CommandLine& commandLine, HapticDevice* hapticDevice)
    : GameSession(OptionsFor(commandLine, hapticDevice)) {}

GameSession::~GameSession() = default;

bool GameSession::Start(std::ostream& err) {
    // The count is checked first, so an empty scene list does not reach LoadScene.
    if (world_->content().SceneCount() > 0 && world_->LoadScene(0)) {
        return true;
    }
    err << "dronerun: cannot start: ";
    // The error list picks the message: with no load errors the scene index is named, otherwise
    // the number of faults.
    if (world_->lastLoadErrors().empty()) {
        err << "no scenes listed in " << (world_->content().root() / "scenes/index.json").string() << '\n';
    } else {
        err << world_->lastLoadErrors().size() << " fault(s) in the scene\n";
    }
    return false;
}

void GameSession::Restart() {
    // A negative index means no scene is active, and the call then does nothing.
    if (world_->activeSceneIndex() >= 0) {
        world_->ReloadScene();
    }
}
