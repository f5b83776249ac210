/*
 * Turns a recorded run back into a live session and feeds it the recorded entries in order. After
 * Open has accepted the file, a session is built from the recorded start, and the caller then
 * alternates Next with its own step of the returned time. The only state that moves here is the
 * position in the shared replay, so a second session needs a Rewind first.
 */
#include "app/headless/ReplayPlayback.h"

#include "app/headless/ContentHash.h"
#include "app/headless/GameSession.h"
#include "platform/KeyValueStore.h"
#include "platform/content/Content.h"

#include <ostream>

bool ReplayPlayback::Open(const std::string& file, const std::string& contentDir, Replay& replay,
                          std::string& error, std::string& note) {
    note.clear();
    if (!Replay::Read(file, replay, error)) {
        return false;
    }
    // The index stays -1 in a replay whose level was never read, and there is then no level file
    // to look for.
    if (replay.levelIndex >= 0) {
        Content content(contentDir);
        std::filesystem::path level;
        std::string missing;
        const std::string path = "levels/level-" + std::to_string(replay.levelIndex);
        if (!content.Resolve(path, ".json", level, missing)) {
            error = file + ": plays level " + std::to_string(replay.playedLevel) + " (" + path +
                    "), which the content in " + contentDir + " does not have";
            return false;
        }
    }
    const std::string hash = ContentHash::Of(contentDir);
    if (hash != replay.contentHash) {
        note = file + " was recorded with other content (" + replay.contentHash + ", this content is " +
               hash + "): it may play differently";
    }
    return true;
}

std::unique_ptr<GameSession> ReplayPlayback::MakeSession(const std::string& contentDir,
                                                         HapticDevice* hapticDevice) const {
    auto session = std::make_unique<GameSession>(replay_->Session(contentDir), hapticDevice);
    // The saved values the run started from, before the scene reads them.
    for (const auto& [key, value] : replay_->store) {
        session->world().store().SetInt(key, value);
    }
    return session;
}

std::unique_ptr<GameSession> ReplayPlayback::StartSession(const std::string& contentDir, std::ostream& err,
                                                          HapticDevice* hapticDevice) const {
    std::unique_ptr<GameSession> session = MakeSession(contentDir, hapticDevice);
    if (!session->Start(err)) {
        return nullptr;
    }
    return session;
}

bool ReplayPlayback::Next(GameSession& session, float& dt) {
    const std::vector<ReplayEntry>& entries = replay_->entries;
    // Restarts take no frame: several in a row all run before the frame that follows. Restarts at
    // the very end still run, but the call then returns false and leaves dt as it was.
    while (next_ < entries.size() && entries[next_].restart) {
        session.Restart();
        ++next_;
    }
    if (next_ >= entries.size()) {
        return false;
    }
    const ReplayEntry& entry = entries[next_++];
    // Queued before the caller steps, because the recorder stores with each frame the events
    // handed over ahead of it.
    for (const PointerEvent& event : entry.events) {
        session.world().Pointer().Push(event);
    }
    dt = entry.dt;
    return true;
}
