/*
 * Turns command-line options into a World and starts its first scene. Both constructors end in the
 * one taking WorldOptions, so the launch level is stored in one place, before Start loads
 * anything. Start must succeed before Restart has a scene to reload.
 */
#include "app/headless/GameSession.h"

#include "platform/content/Content.h"
#include "template/LaunchSettings.h"

#include <ostream>

WorldOptions GameSession::OptionsFor(const SessionOptions& session, HapticDevice* hapticDevice) {
    WorldOptions options;
    options.contentRoot = session.contentDir;
    // No save path asked for becomes an empty one.
    options.savePath = session.savePath.value_or("");
    options.platform =
        session.platform == PlatformChoice::Editor ? PlatformKind::Editor : PlatformKind::AndroidPlayer;
    options.seed = session.seed;
    options.frameTime = static_cast<float>(session.dt);
    options.screenSize = {static_cast<float>(session.size.width), static_cast<float>(session.size.height)};
    options.hapticDevice = hapticDevice;
    return options;
}

GameSession::GameSession(WorldOptions options, std::optional<int> level)
    : world_(std::make_unique<World>(std::move(options))) {
    // Set while no scene is loaded yet, so the first load can already find it. Without a level,
    // the setting is an empty optional.
    TamberTemplate::LaunchSettings::Of(*world_).level = level;
}

GameSession::GameSession(const SessionOptions& session, HapticDevice* hapticDevice)
    : GameSession(OptionsFor(session, hapticDevice), session.level) {}

GameSession::~GameSession() = default;

bool GameSession::Start(std::ostream& err) {
    // The count is tested first, so scene 0 is not requested from an empty list.
    if (world_->content().SceneCount() > 0 && world_->LoadScene(0)) {
        return true;
    }
    err << "dronerun: cannot start: ";
    // With no load errors recorded, the scene list is named as the cause; otherwise the number of
    // faults is given.
    if (world_->lastLoadErrors().empty()) {
        err << "no scenes listed in " << (world_->content().root() / "scenes/index.json").string() << '\n';
    } else {
        err << world_->lastLoadErrors().size() << " fault(s) in the scene\n";
    }
    return false;
}

void GameSession::Restart() {
    // A negative index means no scene is active.
    if (world_->activeSceneIndex() >= 0) {
        world_->ReloadScene();
    }
}
