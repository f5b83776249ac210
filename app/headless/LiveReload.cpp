/*
 * Turns a settled change on disk into a checked reload, then carries the craft back over the
 * frames that follow. Poll validates first and returns early on faults, so the session and its
 * content stay untouched; otherwise it notes the craft's progress, restarts the session and fills
 * restore_. AfterFrame works restore_ off step by step until it is empty.
 */
#include "app/headless/LiveReload.h"

#include "app/headless/GameSession.h"
#include "app/headless/SimRunner.h"
#include "app/headless/Validator.h"
#include "game/PlayerController.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "template/LevelManager.h"

#include <ostream>

using TamberTemplate::LevelManager;

namespace {

std::string JoinFiles(const std::vector<std::string>& files) {
    std::string joined;
    for (const std::string& file : files) {
        joined += (joined.empty() ? "" : ", ") + file;
    }
    return joined;
}

} // namespace

// root_ is declared before watcher_, so it is built first; the watcher must take root_, as
// contentRoot has been moved from.
LiveReload::LiveReload(std::filesystem::path contentRoot, ContentWatcher::Mode mode)
    : root_(std::move(contentRoot)), watcher_(root_, mode) {}

LiveReload::Result LiveReload::Poll(GameSession& session, std::ostream& out) {
    const std::vector<std::string> changed = watcher_.Poll();
    if (changed.empty()) {
        return Result::Nothing;
    }
    std::vector<std::string> faults;
    Validator validator(root_);
    validator.SetPlayLevels(false);
    validator.Check(faults);
    if (!faults.empty()) {
        // Only a list that differs from the last one is printed, so saving again with the same
        // faults stays quiet.
        if (faults != faults_) {
            out << "dronerun: " << JoinFiles(changed) << " changed; " << faults.size()
                << " fault(s), so the last good content plays on:\n";
            for (const std::string& fault : faults) {
                out << "dronerun: " << fault << '\n';
            }
        }
        faults_ = std::move(faults);
        return Result::Faulty;
    }
    const bool wasFaulty = !faults_.empty();
    faults_.clear();

    Restore restore;
    // Read before Restart, while the running level still holds these values.
    if (PlayerController* player = PlayerController::Of(LevelManager::instance.Get())) {
        restore.distance = player->movedDist;
        restore.flying = player->canMove && !LevelManager::gameEnded;
    }
    Content& content = session.world().content();
    for (const std::string& file : changed) {
        const std::filesystem::path path(file);
        // Content is forgotten by its path without the last extension: "levels/a.json" becomes
        // "levels/a".
        content.Forget((path.parent_path() / path.stem()).generic_string());
    }
    session.Restart();
    restore_ = restore;
    out << "dronerun: reloaded " << JoinFiles(changed) << (wasFaulty ? " (the faults are fixed)" : "");
    if (restore.flying) {
        out << "; the level restarts " << static_cast<int>(restore.distance) << " units along its path";
    }
    out << '\n';
    return Result::Reloaded;
}

void LiveReload::AfterFrame(GameSession& session) {
    if (!restore_) {
        return;
    }
    World& world = session.world();
    PlayerController* player = PlayerController::Of(LevelManager::instance.Get());
    if (!restore_->flying || player == nullptr) {
        restore_.reset();
        return;
    }
    // Tested before the press, so the craft is placed on the first frame that finds it able to
    // move.
    if (player->canMove) {
        player->PlaceAt(restore_->distance);
        restore_.reset();
        return;
    }
    if (!restore_->pressed) {
        // Start is pressed through the UI as a player would, once the start screen is up.
        Vector2 centre;
        std::string error;
        if (SimRunner::FindStartButton(world, centre, error)) {
            world.Pointer().Down(centre.x, centre.y);
            world.Pointer().Up(centre.x, centre.y);
            // Set only when the button was found: until then each frame looks again, and
            // afterwards none presses twice.
            restore_->pressed = true;
        }
    }
}
