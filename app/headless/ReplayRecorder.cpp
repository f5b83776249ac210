#include "app/headless/ReplayRecorder.h"

#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "template/GameManager.h"
#include "template/LevelManager.h"

void ReplayRecorder::Begin(World& world, const SessionOptions& session, std::string contentHash) {
    replay_ = Replay();
    replay_.level = session.level;
    replay_.platform = session.platform;
    replay_.size = session.size;
    // A run that was not seeded says which seed it drew, so it can be played again.
    replay_.seed = world.options().seed.value_or(0);
    replay_.contentHash = std::move(contentHash);
    replay_.store = world.store().values();
    pending_ = ReplayEntry();
    begun_ = true;
    recording_ = true;
    levelRead_ = false;
}

void ReplayRecorder::Handed(const PointerEvent& event) {
    if (recording_) {
        pending_.events.push_back(event);
    }
}

void ReplayRecorder::Stepped(float dt) {
    if (!recording_) {
        return;
    }
    pending_.dt = dt;
    replay_.entries.push_back(std::move(pending_));
    pending_ = ReplayEntry();
}

void ReplayRecorder::Restarted() {
    if (recording_) {
        // Events handed over before the restart stay queued in the World for the next frame.
        replay_.entries.push_back({true, 0.0f, {}});
    }
}

void ReplayRecorder::AfterFirstFrame(World&) {
    if (levelRead_) {
        return;
    }
    levelRead_ = true;
    if (TamberTemplate::GameManager* game = TamberTemplate::GameManager::instance.Get()) {
        replay_.playedLevel = game->level;
        replay_.levelIndex =
            TamberTemplate::LevelManager::LevelIndex(game->level, game->levelCount, game->levelLoopFrom);
    }
}
