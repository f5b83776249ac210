#pragma once
// Follows a play from outside the game, frame by frame, for the sim's summary and trace: the
// runner's state and values, and the events of each frame in the order they happened. It
// listens to the game's own public events (the runner's level changes, destroyed stacks and
// finish steps, the doors passed, the level's end) and compares the rest from frame to frame
// (walls burst, coins arrived); it changes nothing in the game.
//
// A wall counts as hit, not shot, when it bursts touching the craft in a frame where the craft
// lost a level that no obstacle took (or the level failed that way). Bonus walls count only as
// burst: touching one ends the attack run, which the bonusEnd event tells.
//
// AfterFrame is called after every frame. A new scene (a restart from the HUD or the end
// screen) starts the observation over: the counts describe the play in progress.

#include "app/headless/Trace.h"
#include "core/Ref.h"
#include "game/PlayerController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Collider;
class HitTarget;
class World;
namespace TamberTemplate {
class LevelManager;
}

class PlayObserver {
public:
    PlayObserver();
    PlayObserver(const PlayObserver&) = delete;
    PlayObserver& operator=(const PlayObserver&) = delete;

    void AfterFrame(World& world);

    // What happened in the last frame, in order.
    const std::vector<TraceEvent>& events() const { return events_; }
    // The trace line of the last frame.
    void Fill(World& world, TraceFrame& frame) const;

    // Set once the level has ended: true when won.
    std::optional<bool> outcome() const { return outcome_; }
    // Coins of an award still on their way to the counter.
    bool CoinsInFlight() const;

    int doorsPassed() const { return doorsPassed_; }
    int wallsBurst() const { return wallsBurst_; }
    int wallsHit() const { return wallsHit_; }
    // The finish's payout as the runner computed it, and the bonus wall's multiplier (0: none).
    int reward() const { return reward_; }
    int multiplier() const { return multiplier_; }

    // Room for a frame's events, kept so steady frames allocate nothing.
    static constexpr size_t EVENTS_RESERVED = 64;

private:
    void Attach();
    void OnRunnerEvent(const PlayerController::RunnerEvent& event);
    // An event seen at the end of the frame, and one the game raised during it.
    void Note(TraceEvent event) { events_.push_back(std::move(event)); }
    void Tell(TraceEvent event) { pending_.push_back(std::move(event)); }
    bool TouchesCraft(const Collider& wall) const;

    Ref<TamberTemplate::LevelManager> levelManager_;
    Ref<PlayerController> player_;
    struct Wall {
        Ref<HitTarget> target;
        Ref<Collider> collider;
        bool standing;
        // What the two handles named when last looked up; they hold while nothing is destroyed.
        HitTarget* liveTarget = nullptr;
        Collider* liveCollider = nullptr;
    };
    // Looks the walls' handles up again when something has been destroyed since the last time.
    void ResolveWalls();
    std::vector<Wall> walls_;
    uint64_t wallsResolvedAt_ = 0;
    bool wallsResolved_ = false;
    std::vector<TraceEvent> events_;
    std::vector<TraceEvent> pending_;
    std::optional<bool> outcome_;
    std::optional<bool> ended_;
    // Since the last frame: a level lost, and one of them to an obstacle.
    bool lostLevel_ = false;
    bool stackDestroyed_ = false;
    int lastMoney_ = 0;
    int doorsPassed_ = 0;
    int wallsBurst_ = 0;
    int wallsHit_ = 0;
    int reward_ = 0;
    int multiplier_ = 0;
};
