/*
 * Builds the play's events and counts from two sources. Listeners bound in Attach fire while the
 * game runs and queue into pending_; AfterFrame swaps that queue into events_ and appends what it
 * finds by comparing walls, money and the level's end with the frame before. The level-loss flags
 * set by the listeners are weighed against the walls that fell in the same frame, then cleared.
 * Fill copies the result out, so it belongs after AfterFrame.
 */
#include "app/headless/PlayObserver.h"

#include "game/Door.h"
#include "game/HitTarget.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "template/GameManager.h"
#include "template/GamePanel.h"
#include "template/LevelContainer.h"
#include "template/LevelManager.h"
#include "template/UIManager.h"

using namespace TamberTemplate;

namespace {

std::string StackName(BaseStack::StackType type) {
    return type == BaseStack::StackType::Drone ? "Drone" : "Weapon";
}

// The total on show, which counts up per arriving coin; the saved total has the whole award
// from the moment it is decided.
int Money() {
    GameManager* game = GameManager::instance.Get();
    return game != nullptr ? game->shownMoney : 0;
}

} // namespace

// Starts over on the current LevelManager. Counts and flags are reset before the early returns, so
// a scene without a manager or level still reads as a fresh play with no walls.
void PlayObserver::Attach() {
    levelManager_ = LevelManager::instance;
    player_ = PlayerController::Of(levelManager_.Get());
    walls_.clear();
    outcome_.reset();
    ended_.reset();
    lostLevel_ = false;
    stackDestroyed_ = false;
    doorsPassed_ = 0;
    wallsBurst_ = 0;
    wallsHit_ = 0;
    reward_ = 0;
    multiplier_ = 0;
    // Starting from the present total keeps money already on show from being told as coins.
    lastMoney_ = Money();
    LevelManager* manager = levelManager_.Get();
    if (manager == nullptr) {
        return;
    }
    // Listeners die with what they listen to; the observer outlives every scene of the run.
    manager->endGameEvent.AddListener(
        EndGameEvent::Listener::Bind(manager, [this](bool success) { ended_ = success; }));
    if (PlayerController* player = player_.Get()) {
        player->onRunnerEvent.AddListener(Event<const PlayerController::RunnerEvent&>::Listener::Bind(
            player, [this](const PlayerController::RunnerEvent& event) { OnRunnerEvent(event); }));
    }
    LevelContainer* level = manager->level.Get();
    if (level == nullptr) {
        return;
    }
    for (Door* door : level->entity().GetComponentsInChildren<Door>(true)) {
        door->OnPlayerPass.AddListener(OnPlayerPassed::Listener::Bind(door, [this, door](PlayerController&) {
            ++doorsPassed_;
            Tell(TraceEvent{"door", {}}.With("stack", StackName(door->doorType)));
        }));
    }
    for (HitTarget* wall : level->entity().GetComponentsInChildren<HitTarget>(true)) {
        Collider* collider = wall->GetComponent<Collider>();
        // A wall whose collider is missing or off at the start is stored as not standing, so it
        // gives no burst unless it first comes to stand.
        walls_.push_back({wall, collider, collider != nullptr && collider->enabled()});
    }
    // The new list has no looked-up pointers yet, and the destroyed count alone might not show
    // that.
    wallsResolved_ = false;
}

// Skips the lookups while the count of destroyed objects is unchanged, since the plain pointers in
// walls_ hold only that long.
void PlayObserver::ResolveWalls() {
    if (wallsResolved_ && wallsResolvedAt_ == Object::DestroyedCount()) {
        return;
    }
    for (Wall& wall : walls_) {
        wall.liveTarget = wall.target.Get();
        wall.liveCollider = wall.collider.Get();
    }
    wallsResolvedAt_ = Object::DestroyedCount();
    wallsResolved_ = true;
}

// Both lists get the room because AfterFrame swaps them each frame.
PlayObserver::PlayObserver() {
    events_.reserve(EVENTS_RESERVED);
    pending_.reserve(EVENTS_RESERVED);
}

void PlayObserver::OnRunnerEvent(const PlayerController::RunnerEvent& event) {
    using Type = PlayerController::RunnerEvent::Type;
    TraceEvent line{std::string(PlayerController::RunnerEvent::Name(event.type)), {}};
    switch (event.type) {
    case Type::LevelChange:
        line.With("stack", StackName(event.stack)).With("from", event.from).With("to", event.to);
        // Sticks for the frame: a drop from 3 to 2 followed by a rise to 3 still counts as a level
        // lost.
        lostLevel_ = lostLevel_ || event.to < event.from;
        break;
    case Type::StackDestroyed:
        line.With("stack", StackName(event.stack));
        stackDestroyed_ = true;
        break;
    case Type::BonusEnd:
        line.With("multiplier", event.multiplier).With("reward", event.reward).With("pop", event.pop);
        reward_ = event.reward;
        multiplier_ = event.multiplier;
        break;
    case Type::Finish:
    case Type::Attack:
        break;
    }
    Tell(std::move(line));
}

void PlayObserver::AfterFrame(World&) {
    // What the game told during the frame comes first, then what changed by its end.
    events_.swap(pending_);
    pending_.clear();
    // Events queued by the old scene are dropped with it, before Attach binds to the new one.
    if (LevelManager::instance.Get() != levelManager_.Get()) {
        events_.clear();
        Attach();
    }
    // True for one frame per play, as outcome_ is set further down on the frame a failure is first
    // seen.
    const bool failedNow = ended_ && !*ended_ && !outcome_;
    // A level lost that no obstacle took was taken by a wall the craft flew into.
    const bool wallTookLevel = (lostLevel_ || failedNow) && !stackDestroyed_;
    ResolveWalls();
    for (Wall& wall : walls_) {
        Collider* collider = wall.liveCollider;
        const bool standing = collider != nullptr && collider->enabled();
        if (wall.standing && !standing) {
            HitTarget* target = wall.liveTarget;
            if (wallTookLevel && target != nullptr && !target->isBonus() && TouchesCraft(*collider)) {
                ++wallsHit_;
                Note(TraceEvent{"wallHit", {}});
            }
            // A wall that was hit is counted here too, so wallsBurst_ includes wallsHit_.
            ++wallsBurst_;
            Note(TraceEvent{"wallBurst", {}});
        }
        wall.standing = standing;
    }
    // Cleared only after the walls are judged; the next frame's listeners set them anew.
    lostLevel_ = false;
    stackDestroyed_ = false;
    const int money = Money();
    // One event per unit gained: 12 to 15 gives three, and a total that falls gives none.
    for (int coin = lastMoney_; coin < money; ++coin) {
        Note(TraceEvent{"coin", {}});
    }
    lastMoney_ = money;
    if (ended_ && !outcome_) {
        // The first end seen stands; a later change of ended_ no longer alters the outcome.
        outcome_ = ended_;
        Note(TraceEvent{*outcome_ ? "success" : "fail", {}});
    }
}

// Tests the wall's shape against the craft's colliders tagged "Player"; others under the same
// entity don't count.
bool PlayObserver::TouchesCraft(const Collider& wall) const {
    const PlayerController* player = player_.Get();
    if (player == nullptr) {
        return false;
    }
    const ColliderShape shape = wall.WorldShape();
    for (const Collider* part : player->entity().GetComponentsInChildren<Collider>()) {
        if (part->entity().CompareTag("Player") && ColliderShape::Overlap(shape, part->WorldShape())) {
            return true;
        }
    }
    return false;
}

bool PlayObserver::CoinsInFlight() const {
    UIManager* ui = UIManager::instance.Get();
    GamePanel* panel = ui != nullptr ? ui->gamePanel.Get() : nullptr;
    if (panel == nullptr) {
        return false;
    }
    return panel->CoinsInFlight();
}

// Without a player the state reads "waiting" and the runner's fields keep whatever the caller's
// frame held.
void PlayObserver::Fill(World& world, TraceFrame& frame) const {
    frame.frame = world.time().frameCount;
    frame.t = world.time().sceneTime;
    frame.timeScale = world.time().timeScale;
    frame.money = Money();
    frame.state = "waiting";
    if (const PlayerController* player = player_.Get()) {
        const PlayerController::Snapshot snapshot = player->snapshot();
        frame.state = std::string(PlayerController::StateName(snapshot.state));
        frame.pos = snapshot.position;
        frame.roadX = snapshot.currentRoadX;
        frame.inputRoadX = snapshot.inputRoadX;
        frame.drone = snapshot.droneLevel;
        frame.weapon = snapshot.weaponLevel;
        frame.battery = snapshot.battery;
        frame.endSpeedM = snapshot.endSpeedM;
    }
    // Copied into the line's own list, which keeps its room from frame to frame.
    frame.events.assign(events_.begin(), events_.end());
}
