/*
 * Flies the craft along the level's path, steers it sideways and takes it from the start to a win
 * or a loss. Initialize sets the path and starting models, GameStart lets OnFrame move the root,
 * End hands the root to tweens and times the attack run, and BonusEnd pays and schedules Success.
 * `canMove` gates path flight and door changes, `attackMode` the attack run, while `state_` and
 * `runEnded_` keep a lost or finished run from ending again. SetVehicle and SetWeapon make the
 * level changes, and a drone level below zero fails the level.
 */
#include "game/PlayerController.h"

#include "core/Mathf.h"
#include "game/Bonus.h"
#include "game/Bullet.h"
#include "game/HitTarget.h"
#include "game/PlayerSwerve.h"
#include "game/PoolManager.h"
#include "game/TimerManager.h"
#include "game/Vehicle.h"
#include "game/Weapon.h"
#include "platform/ComponentCast.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tweens.h"
#include "template/BatteryPanel.h"
#include "template/CameraManager.h"
#include "template/GameManager.h"
#include "template/GamePanel.h"
#include "template/InputManager.h"
#include "template/LevelContainer.h"
#include "template/LevelManager.h"
#include "template/UIManager.h"

#include <algorithm>
#include <cmath>

using TamberTemplate::CameraManager;
using TamberTemplate::GameManager;
using TamberTemplate::GamePanel;
using TamberTemplate::InputManager;
using TamberTemplate::LevelManager;
using TamberTemplate::UIManager;

namespace {

// The body takes a third of the root's time, so the sideways offset is gone well before the root
// arrives.
constexpr float BODY_TO_MARKER = 0.5f;
constexpr float ROOT_TO_MARKER = 1.5f;
constexpr float FINISH_PUNCH_DELAY = 0.2f;
constexpr float FINISH_PUNCH_DURATION = 1.0f;
// The probe starts 1 above the root and travels 5 down, so it reaches about 4 below the root.
constexpr float BONUS_PROBE_HEIGHT = 1.0f;
constexpr float BONUS_PROBE_RADIUS = 0.1f;
constexpr float BONUS_PROBE_LENGTH = 5.0f;
const Vector3 FINISH_CAMERA_RISE{0.0f, 2.5f, 0.0f};
const Vector3 FINISH_PUNCH{30.0f, 0.0f, 0.0f};

// Looked up on each use and null when the manager or its panel is absent, so callers must check.
GamePanel* TheGamePanel() {
    UIManager* ui = UIManager::instance.Get();
    return ui != nullptr ? ui->gamePanel.Get() : nullptr;
}

BatteryPanel* TheBatteryPanel() {
    GamePanel* panel = TheGamePanel();
    return panel != nullptr ? panel->batteryPanel.Get() : nullptr;
}

// Every child of `parent` is one level's model and must carry a stack of the kind. An unset
// parent is left to the runner, which reports it when it builds the level: scenes that only
// exercise the interface carry a bare runner.
template <class Stack>
bool ModelsValid(const Ref<Transform>& parent, const char* field, const char* kind, const char* typeName,
                 std::string& error) {
    const Transform* t = parent.Get();
    if (t == nullptr) {
        return true;
    }
    if (t->childCount() == 0) {
        error = std::string(field) + " holds no " + kind + " models; it needs one per level";
        return false;
    }
    for (int i = 0; i < t->childCount(); ++i) {
        const Entity& model = t->GetChild(i)->entity();
        if (model.GetComponent<Stack>() == nullptr) {
            error = std::string(kind) + " model " + std::to_string(i) + " (\"" + model.name() + "\") under " +
                    field + " has no " + typeName;
            return false;
        }
    }
    return true;
}

} // namespace

std::string_view PlayerController::RunnerEvent::Name(Type type) {
    switch (type) {
    case Type::LevelChange:
        return "levelChange";
    case Type::StackDestroyed:
        return "stackDestroyed";
    case Type::Finish:
        return "finish";
    case Type::Attack:
        return "attack";
    case Type::BonusEnd:
        return "bonusEnd";
    }
    return "";
}

std::string_view PlayerController::StateName(RunnerState state) {
    switch (state) {
    case RunnerState::Waiting:
        return "waiting";
    case RunnerState::Running:
        return "running";
    case RunnerState::Approach:
        return "approach";
    case RunnerState::Attack:
        return "attack";
    case RunnerState::Finished:
        return "finished";
    case RunnerState::Failed:
        return "failed";
    }
    return "";
}

Weapon* PlayerController::weapon() const {
    return weapon_.Get();
}

Vehicle* PlayerController::vehicle() const {
    return vehicle_.Get();
}

PlayerController::Snapshot PlayerController::snapshot() const {
    Snapshot s;
    s.state = state_;
    s.position = transform().position();
    s.currentRoadX = currentRoadX;
    s.inputRoadX = inputRoadX;
    s.endSpeedM = endSpeedM;
    s.droneLevel = currentVehicle;
    s.weaponLevel = currentWeapon;
    // Without a drone the battery keeps the value a new Snapshot starts with.
    if (const Vehicle* drone = vehicle()) {
        s.battery = drone->BatteryFraction();
    }
    return s;
}

void PlayerController::ReadMasks() {
    // Read on first use, so a scene whose runner never flies does not need the game's layers.
    if (!masksRead_) {
        masksRead_ = true;
        detectorMask_ = LayerMask::GetMask({"PlayerDetector"});
        bonusMask_ = LayerMask::GetMask({"Bonus"});
    }
}

void PlayerController::OnStart() {
    if (LevelManager* level = LevelManager::instance.Get()) {
        level->startEvent.AddListener(Callback::Of<&PlayerController::GameStart>(this));
        level->endGameEvent.AddListener(Action<bool>::Of<&PlayerController::GameEnd>(this));
    } else {
        Log::Error("PlayerController on \"" + name() +
                   "\" found no LevelManager to take its start and end from");
    }
}

PlayerController* PlayerController::Of(const TamberTemplate::LevelManager* manager) {
    // Asked every frame by the tools that drive a run: the cast is answered once per class.
    return manager != nullptr ? ComponentCast<PlayerController>(manager->player.Get()) : nullptr;
}

void PlayerController::Initialize() {
    LevelManager* manager = LevelManager::instance.Get();
    LevelContainer* level = manager != nullptr ? manager->level.Get() : nullptr;
    if (level == nullptr) {
        Log::Error("PlayerController on \"" + name() + "\": there is no level to start on");
        return;
    }
    state_ = RunnerState::Waiting;
    // Reopens BonusEnd for the new play; left set, it would block both the attack run and the
    // reward.
    runEnded_ = false;
    splineC = level->splineC;
    if (SplinePath* path = splineC.Get()) {
        // Projects the placed position onto the path and turns the resulting fraction into a
        // length. OnFrame works out the pose from `movedDist`, so without this the first moving
        // frame would jump to wherever the old distance points.
        SplineSample start = path->Project(transform().position(), 0.0f, 1.0f);
        movedDist = path->PathLength(0.0f, start.fraction);
        transform().SetPositionAndRotation(start.position, start.rotation);
    } else {
        Log::Error("the level \"" + level->name() + "\" has no path (LevelContainer.splineC) for \"" +
                   name() + "\" to fly");
    }
    // Starting levels go through the same setters as upgrades, so they are clamped and reported in
    // the same way, and a negative drone start fails the level.
    SetVehicle(level->droneStart);
    SetWeapon(level->weaponStart);
    ReserveBullets();
}

void PlayerController::ReserveBullets() {
    // The most bullets in flight at once: the busiest weapon model firing from all its muzzles
    // for as long as a missed shot flies. Made now, so firing never builds one mid-run.
    PoolManager* pools = PoolManager::instance.Get();
    Transform* weapons = weaponsParent.Get();
    if (pools == nullptr || weapons == nullptr) {
        return;
    }
    float perSecond = 0.0f;
    for (const Weapon* w : weapons->entity().GetComponentsInChildren<Weapon>(true)) {
        perSecond = std::max(perSecond, w->fireRate() * static_cast<float>(w->muzzles().size()));
    }
    const float flight = Bullet::MAX_RANGE / Weapon::BULLET_SPEED;
    // Shots per second times flight time, rounded up: 10 shots a second from 2 muzzles with a
    // flight of 1.26 s is 25.2, so 26 bullets.
    pools->Reserve(Weapon::BULLET_POOL, static_cast<int>(std::ceil(perSecond * flight)));
}

bool PlayerController::LookAhead(float range, RaycastHit& hit) {
    const Vehicle* drone = vehicle();
    if (drone == nullptr) {
        // Cleared so that a caller cannot read an earlier hit.
        hit = RaycastHit();
        return false;
    }
    ReadMasks();
    const Transform& t = drone->transform();
    // The ray leaves from the drone model along its own forward, not from the root, and sees only
    // the detector layer.
    return Physics::Raycast(t.position(), t.forward(), hit, range, detectorMask_);
}

void PlayerController::OnFrame() {
    const float dt = Time::deltaTime();
    const float oldRoadX = currentRoadX;
    // Closes the share dt * swerveSpeed of the remaining gap: at dt 0.02 and swerveSpeed 10 that
    // is a fifth, so a gap of 1 shrinks to 0.8.
    currentRoadX = Mathf::Lerp(currentRoadX, inputRoadX, dt * swerveSpeed);

    if (attackMode) {
        RaycastHit hit;
        // Slow down while a wall is close ahead, speed up in the gaps.
        if (LookAhead(ATTACK_LOOK_AHEAD, hit)) {
            // Braking eases at twice the rate of speeding up: at dt 0.02 it closes 4% of the gap
            // in a frame against 2%.
            endSpeedM = Mathf::Lerp(endSpeedM, ATTACK_SLOW_SPEED, 2.0f * dt);
        } else {
            endSpeedM = Mathf::Lerp(endSpeedM, ATTACK_FAST_SPEED, dt);
        }
        // End has cleared `canMove`, so the path code further down does not pull the root back
        // onto the spline.
        transform().Translate(transform().forward() * (dt * moveSpeed * endSpeedM), Space::World);
        if (Weapon* gun = weapon()) {
            gun->Fire();
        }
        // Decharge is asked on each frame of the attack run, and its true ends the run with a pop,
        // as touching a bonus wall does.
        if (Vehicle* drone = vehicle(); drone != nullptr && drone->Decharge()) {
            BonusEnd(true);
        }
    } else if (!LevelManager::gameEnded && canMove) {
        RaycastHit hit;
        if (LookAhead(LOOK_AHEAD, hit)) {
            Entity* ahead = hit.entity.Get();
            Weapon* gun = weapon();
            // On the road the gun fires only when the thing ahead is a HitTarget; other objects on
            // the detector layer do not set it off. The attack run calls Fire without this test.
            if (ahead != nullptr && gun != nullptr && ahead->GetComponent<HitTarget>() != nullptr) {
                gun->Fire();
            }
        }
    }

    if (canMove) {
        movedDist += dt * moveSpeed;
        if (SplinePath* path = splineC.Get()) {
            // From the total distance every frame, so no error builds up along the path.
            const SplineSample at = path->EvaluateAtDistance(movedDist);
            transform().SetPositionAndRotation(at.position, at.rotation);
        }
        if (PlayerSwerve* body = playerSwerve.Get()) {
            // The second argument is the old position minus the new: sliding from 1.0 to 1.2
            // passes -0.2.
            body->Move(currentRoadX, oldRoadX - currentRoadX);
        }
    }
}

void PlayerController::PlaceAt(float distance) {
    SplinePath* path = splineC.Get();
    if (path == nullptr) {
        return;
    }
    // The distance is stored along with the pose, because OnFrame rebuilds the pose from it and
    // would otherwise undo the move. Clamping keeps it between the path's two ends.
    movedDist = Mathf::Clamp(distance, 0.0f, path->PathLength(0.0f, 1.0f));
    const SplineSample at = path->EvaluateAtDistance(movedDist);
    transform().SetPositionAndRotation(at.position, at.rotation);
}

void PlayerController::OnDrag(Vector2 delta) {
    // Moves only the target; OnFrame eases the craft toward it. Clamping at each step stores no
    // drag past the edge: with roadClamp 2, a drag worth +1 at the edge leaves 2, and one worth
    // -0.5 after it gives 1.5 at once.
    inputRoadX = Mathf::Clamp(inputRoadX + DRAG_TO_ROAD * delta.x, -roadClamp, roadClamp);
}

void PlayerController::GameStart() {
    canMove = true;
    state_ = RunnerState::Running;
    SetInputState(true);
}

void PlayerController::SetInputState(bool state) {
    // A repeated call must not add the listener twice, or each drag would count double.
    if (inputState == state) {
        return;
    }
    InputManager* input = InputManager::instance.Get();
    if (input == nullptr) {
        Log::Error("PlayerController on \"" + name() + "\" found no InputManager to steer with");
        return;
    }
    // Built anew on each call, so removal relies on two actions over the same object and method
    // comparing equal.
    const auto listener = Action<Vector2>::Of<&PlayerController::OnDrag>(this);
    if (state) {
        input->onDragDelta.AddListener(listener);
    } else {
        input->onDragDelta.RemoveListener(listener);
    }
    // Changed only after the listener was really added or removed, so a call that found no
    // InputManager can be repeated.
    inputState = state;
}

void PlayerController::PayMoney(int amount, bool saved) const {
    if (GamePanel* panel = TheGamePanel()) {
        // `saved` marks money that WinLevel has already been given and that only needs its coins
        // shown, unlike the pay for an upgrade past the top level.
        if (saved) {
            panel->ShowCoins(amount);
        } else {
            panel->SpawnMoney(amount);
        }
    } else {
        Log::Error("PlayerController on \"" + name() + "\" cannot " + (saved ? "show " : "pay ") +
                   std::to_string(amount) + " money: there is no game panel (UIManager.instance.gamePanel)");
    }
}

void PlayerController::UpdateDroneLabel() const {
    PlayerSwerve* body = playerSwerve.Get();
    TextLabel* label = body != nullptr ? body->droneName.Get() : nullptr;
    const Vehicle* drone = vehicle();
    if (label != nullptr && drone != nullptr && drone->properties) {
        label->SetText(drone->properties->DroneName());
    }
}

void PlayerController::SetVehicle(int newV) {
    // Losing the last level fails the run instead of changing the model: `currentVehicle` and
    // `vehicle_` stay as they were.
    if (newV < 0) {
        if (Vehicle* drone = vehicle()) {
            drone->Pop();
            if (PlayerSwerve* body = playerSwerve.Get()) {
                body->Stunned();
            }
        }
        if (LevelManager* level = LevelManager::instance.Get()) {
            level->Fail();
        }
        return;
    }
    Transform* parent = vehiclesParent.Get();
    const int n = parent != nullptr ? parent->childCount() : 0;
    if (n == 0) {
        Log::Error("PlayerController on \"" + name() + "\" has no drone models under vehiclesParent");
        return;
    }
    if (newV >= n) {
        // Past the top level the upgrade is paid in money, by the level already reached.
        PayMoney(currentVehicle);
    }
    // With 5 models, a +1 at level 4 asks for 5, pays 4 above and is clamped back to 4, so the
    // model stays and no change is reported.
    newV = Mathf::Clamp(newV, 0, n - 1);
    if (newV != currentVehicle) {
        // Found before the old drone is switched off, so a model without a Vehicle leaves the
        // present one flying.
        Vehicle* next = parent->GetChild(newV)->entity().GetComponent<Vehicle>();
        if (next == nullptr) {
            Log::Error("drone model " + std::to_string(newV) + " (\"" +
                       parent->GetChild(newV)->entity().name() + "\") has no Vehicle");
            return;
        }
        if (Vehicle* old = vehicle()) {
            old->DisableStack();
        }
        vehicle_ = next;
        next->ActivateStack();
        const int from = currentVehicle;
        currentVehicle = newV;
        if (PlayerSwerve* body = playerSwerve.Get()) {
            body->UpgradeRotate();
        }
        RunnerEvent change;
        change.type = RunnerEvent::Type::LevelChange;
        change.stack = BaseStack::StackType::Drone;
        change.from = from;
        change.to = newV;
        Report(change);
    }
    // Outside the test above, so the label is also refreshed when the level stayed the same.
    UpdateDroneLabel();
}

void PlayerController::SetWeapon(int newW) {
    if (Weapon* old = weapon()) {
        old->DisableStack();
    }
    const int from = currentWeapon;
    // Unlike the drone's, a weapon level below zero is no loss: the craft flies on unarmed, and
    // weapon() is null until a later level brings a model back.
    if (newW < 0) {
        weapon_.Reset();
    } else {
        Transform* parent = weaponsParent.Get();
        const int n = parent != nullptr ? parent->childCount() : 0;
        if (n == 0) {
            Log::Error("PlayerController on \"" + name() + "\" has no weapon models under weaponsParent");
            weapon_.Reset();
            return;
        }
        if (newW >= n) {
            PayMoney(currentWeapon);
        }
        newW = Mathf::Clamp(newW, 0, n - 1);
        // Switched off and on again even at the same level, which renews its immunity.
        weapon_ = parent->GetChild(newW)->entity().GetComponent<Weapon>();
        if (Weapon* gun = weapon()) {
            gun->ActivateStack();
        } else {
            Log::Error("weapon model " + std::to_string(newW) + " (\"" +
                       parent->GetChild(newW)->entity().name() + "\") has no Weapon");
        }
    }
    // A negative level is kept as it is, so a later +1 counts up from it.
    currentWeapon = newW;
    // Renewing the same level, as a paid upgrade at the top does, reports nothing.
    if (from != newW) {
        RunnerEvent change;
        change.type = RunnerEvent::Type::LevelChange;
        change.stack = BaseStack::StackType::Weapon;
        change.from = from;
        change.to = newW;
        Report(change);
    }
}

void PlayerController::DoorPassed(int add, BaseStack::StackType upgradeType) {
    // Doors count only during path flight: once End or a loss has cleared `canMove`, a door passed
    // late changes nothing.
    if (!canMove) {
        return;
    }
    if (upgradeType == BaseStack::StackType::Weapon) {
        SetWeapon(currentWeapon + add);
    } else {
        SetVehicle(currentVehicle + add);
    }
}

void PlayerController::DegradeMost() {
    // On a tie the weapon gives the level.
    if (weapon() != nullptr && currentWeapon >= currentVehicle) {
        SetWeapon(currentWeapon - 1);
    } else {
        SetVehicle(currentVehicle - 1);
    }
}

// Only reports the loss; no level changes here.
void PlayerController::StackDestroyed(BaseStack::StackType type) {
    RunnerEvent destroyed;
    destroyed.type = RunnerEvent::Type::StackDestroyed;
    destroyed.stack = type;
    Report(destroyed);
}

void PlayerController::GameEnd(bool success) {
    if (!success) {
        if (Vehicle* drone = vehicle()) {
            drone->Pop();
        }
        if (PlayerSwerve* body = playerSwerve.Get()) {
            body->Stunned();
        }
        canMove = false;
        // Failed is what makes EnableAttackMode and BonusEnd return early, so a timer still
        // running from End cannot revive the run. After a success the state stays as it was, and
        // only the attack mode goes off.
        state_ = RunnerState::Failed;
    }
    attackMode = false;
}

void PlayerController::End(Transform& endPos) {
    // Path flight has to stop before the tweens start, or OnFrame would set the root back on the
    // spline and the body back to its road position on each frame.
    canMove = false;
    SetInputState(false);
    state_ = RunnerState::Approach;
    if (BatteryPanel* battery = TheBatteryPanel()) {
        battery->SetPanelStatus(true);
    }
    if (TimerManager* timers = TimerManager::instance.Get()) {
        timers->SetTimer(ATTACK_DELAY, Callback::Of<&PlayerController::EnableAttackMode>(this));
    } else {
        Log::Error("PlayerController on \"" + name() +
                   "\" found no TimerManager to start the attack run with");
    }
    if (CameraManager* camera = CameraManager::instance.Get()) {
        camera->ChangeOffset(FINISH_CAMERA_RISE, true);
    }

    // Root and body share the way to the marker. From a root at (1, 3, 10) to a marker at (0, 1,
    // 16), the root moves by (-1, 0, 6) and stays at height 3, while the body goes to local height
    // -2, which puts it at the marker's height under an unscaled, upright root.
    const Vector3 e = endPos.position();
    const Vector3 p = transform().position();
    if (PlayerSwerve* body = playerSwerve.Get()) {
        body->ResetTransform();
        Transform& b = body->transform();
        // The body drops (or rises) to the marker's height while the root keeps its own.
        Tweens::LocalMoveX(b, 0.0f, BODY_TO_MARKER);
        Tweens::LocalMoveY(b, e.y - p.y, BODY_TO_MARKER);
        Tweens::PunchRotation(b, FINISH_PUNCH, FINISH_PUNCH_DURATION, 1, 0.0f).SetDelay(FINISH_PUNCH_DELAY);
    }
    Tweens::Move(transform(), Vector3(e.x - p.x, 0.0f, e.z - p.z), ROOT_TO_MARKER)
        .SetRelative()
        .SetEase(Ease::InOutSine);

    RunnerEvent finish;
    finish.type = RunnerEvent::Type::Finish;
    Report(finish);
}

void PlayerController::EnableAttackMode() {
    // A level lost during the approach stays lost: no attack run, no reward.
    if (state_ == RunnerState::Failed || runEnded_) {
        return;
    }
    // From the next frame on, OnFrame's attack branch drives the root and fires the gun.
    attackMode = true;
    state_ = RunnerState::Attack;
    RunnerEvent attack;
    attack.type = RunnerEvent::Type::Attack;
    Report(attack);
}

// The way in for the walls: a touched bonus wall passes true, and the trigger behind the last wall
// passes false.
void PlayerController::HittedBonusWall(bool popVehicle) {
    BonusEnd(popVehicle);
}

void PlayerController::BonusEnd(bool popVehicle) {
    // Once per play: a second end (the popped body falling into a bonus wall, the force end
    // after a wall hit) would pay again and schedule a second Success, which skips a level.
    if (runEnded_ || state_ == RunnerState::Failed) {
        return;
    }
    // Set before Pop and Stunned, so an end that they bring about already meets the guard above.
    runEnded_ = true;
    attackMode = false;
    state_ = RunnerState::Finished;
    if (BatteryPanel* battery = TheBatteryPanel()) {
        battery->SetPanelStatus(false);
    }
    if (popVehicle) {
        if (Vehicle* drone = vehicle()) {
            drone->Pop();
        }
        if (PlayerSwerve* body = playerSwerve.Get()) {
            body->Stunned();
        }
    }

    ReadMasks();
    const int sum = currentWeapon + currentVehicle;
    // Kept apart from the multiplier, so a wall whose multiplier is 0 pays 0, while ending over no
    // wall pays the bare sum.
    bool overBonus = false;
    int multiplier = 0;
    RaycastHit hit;
    // A thin sphere dropped from above the root finds the wall under the craft, on the bonus layer
    // alone.
    if (Physics::SphereCast(transform().position() + Vector3::up * BONUS_PROBE_HEIGHT, BONUS_PROBE_RADIUS,
                            Vector3::down, hit, BONUS_PROBE_LENGTH, bonusMask_)) {
        Entity* wall = hit.entity.Get();
        // Searches upward as well, since the collider that was hit may sit on a child of the
        // object carrying the Bonus.
        if (Bonus* bonus = wall != nullptr ? wall->GetComponentInParent<Bonus>() : nullptr) {
            overBonus = true;
            multiplier = bonus->GetMultiplier();
        } else {
            Log::Error(
                "the craft ended its run over \"" + (wall != nullptr ? wall->name() : std::string("?")) +
                "\" on the layer \"Bonus\", which belongs to no Bonus wall; paying the bare level sum");
        }
    }
    // With weapon 3, drone 4 and multiplier 5 this pays 35, and 7 away from the walls. An unarmed
    // craft's negative level lowers the sum: -1 and 4 make 3.
    const int reward = overBonus ? multiplier * sum : sum;
    // The outcome is decided here and saved whole at once (the reward with the level advance);
    // the coins that fly next and the Success that follows only show it.
    if (GameManager* game = GameManager::instance.Get()) {
        game->WinLevel(reward);
    } else {
        Log::Error("PlayerController on \"" + name() + "\" cannot pay " + std::to_string(reward) +
                   ": there is no GameManager");
    }
    PayMoney(reward, true);

    LevelManager* level = LevelManager::instance.Get();
    TimerManager* timers = TimerManager::instance.Get();
    // Success needs both managers; if one is absent the reward has already been handed over, and
    // only the end of the level is not scheduled.
    if (level != nullptr && timers != nullptr) {
        timers->SetTimer(SUCCESS_DELAY, Callback::Of<&LevelManager::Success>(level));
    } else {
        Log::Error("PlayerController on \"" + name() +
                   "\" cannot end the level: it needs a LevelManager and a TimerManager");
    }
    if (PlayerSwerve* body = playerSwerve.Get()) {
        body->GameEnded();
    }

    // Reported last, after the payment and the scheduling, so listeners see the run in its
    // finished state. A multiplier of 0 also stands for ending over no bonus wall.
    RunnerEvent end;
    end.type = RunnerEvent::Type::BonusEnd;
    end.multiplier = multiplier;
    end.reward = reward;
    end.pop = popVehicle;
    Report(end);
}

bool PlayerController::ValidateData(std::string& error) const {
    // Drones are checked first and the test stops at the first failure, so `error` describes a
    // single problem.
    if (!ModelsValid<Vehicle>(vehiclesParent, "vehiclesParent", "drone", "Vehicle", error) ||
        !ModelsValid<Weapon>(weaponsParent, "weaponsParent", "weapon", "Weapon", error)) {
        return false;
    }
    return true;
}

void PlayerController::Describe(TypeBuilder<PlayerController>& t) {
    t.Field("weaponsParent", &PlayerController::weaponsParent)
        .Field("vehiclesParent", &PlayerController::vehiclesParent)
        .Field("playerSwerve", &PlayerController::playerSwerve)
        .Field("moveSpeed", &PlayerController::moveSpeed)
        .Field("swerveSpeed", &PlayerController::swerveSpeed)
        .Field("roadClamp", &PlayerController::roadClamp);
}

static ComponentRegistration<PlayerController> registration("PlayerController");
