#pragma once
// The craft's runner, on the craft's root. It owns the drone and weapon levels (child k of
// `vehiclesParent` / `weaponsParent` is level k; exactly one drone model and at most one weapon
// model are shown from Initialize on), flies the level's path by distance every frame while the
// drag steers it inside `roadClamp`, fires at target walls within 15 units ahead, and runs the
// finish: the approach to the end marker, the attack run (speed factor `endSpeedM`, battery
// draining, firing every frame), the reward for the bonus wall under the craft and, 1.5 s
// later, LevelManager.Success. A drone level below 0 pops the drone and fails the level.
//
// Doors, destroyed stacks, target walls, the finish line and the force end report to it. Doors
// and destroyed stacks count only while it travels the path; DegradeMost counts in any state
// until the level has ended.
//
// The run ends once per play: BonusEnd pays and schedules Success on its first call only (a
// popped body falling into a bonus wall, or the force end after a wall hit, would otherwise pay
// twice and skip a level), and neither the attack run nor BonusEnd follows a failure.
//
// For tools that trace a run, state() names where the runner stands, snapshot() gathers what a
// trace line shows, and onRunnerEvent reports level changes, destroyed stacks and the steps of
// the finish as they happen.

#include "core/Event.h"
#include "core/Ref.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "game/BaseStack.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/spline/SplinePath.h"
#include "template/LevelRunner.h"

namespace TamberTemplate {
class LevelManager;
}

#include <string>
#include <string_view>

class PlayerSwerve;
class Transform;
struct RaycastHit;
class Vehicle;
class Weapon;

class PlayerController : public TamberTemplate::LevelRunner {
public:
    enum class RunnerState { Waiting, Running, Approach, Attack, Finished, Failed };

    struct RunnerEvent {
        enum class Type { LevelChange, StackDestroyed, Finish, Attack, BonusEnd };
        Type type = Type::LevelChange;
        // LevelChange and StackDestroyed: which stack.
        BaseStack::StackType stack = BaseStack::StackType::Drone;
        // LevelChange: the stored level before and after.
        int from = 0;
        int to = 0;
        // BonusEnd: the bonus wall's multiplier (0 with none under the craft), the reward as
        // computed (paid only when above 0) and whether the drone popped.
        int multiplier = 0;
        int reward = 0;
        bool pop = false;

        // "levelChange", "stackDestroyed", "finish", "attack", "bonusEnd".
        static std::string_view Name(Type type);
    };

    struct Snapshot {
        RunnerState state = RunnerState::Waiting;
        Vector3 position;
        float currentRoadX = 0.0f;
        float inputRoadX = 0.0f;
        float endSpeedM = 0.0f;
        int droneLevel = -1;
        int weaponLevel = -1;
        // The active drone's remaining battery fraction (1 when there is none).
        float battery = 1.0f;
    };

    // Drag across the full screen width moves the asked-for offset by this many units.
    static constexpr float DRAG_TO_ROAD = 7.0f;
    static constexpr float LOOK_AHEAD = 15.0f;
    static constexpr float ATTACK_LOOK_AHEAD = 5.0f;
    static constexpr float ATTACK_SLOW_SPEED = 0.35f;
    static constexpr float ATTACK_FAST_SPEED = 1.07f;
    static constexpr float ATTACK_DELAY = 1.5f;
    static constexpr float SUCCESS_DELAY = 1.5f;

    Ref<SplinePath> splineC;
    Ref<Transform> weaponsParent;
    Ref<Transform> vehiclesParent;
    Ref<PlayerSwerve> playerSwerve;
    float moveSpeed = 0.0f;
    float swerveSpeed = 0.0f;
    float roadClamp = 0.0f;
    bool canMove = false;
    bool inputState = false;
    bool attackMode = false;
    float currentRoadX = 0.0f;
    float inputRoadX = 0.0f;
    float movedDist = 0.0f;
    float endSpeedM = 0.5f;
    int currentWeapon = -1;
    int currentVehicle = -1;

    Event<const RunnerEvent&> onRunnerEvent;

    // The active stacks, or null.
    Weapon* weapon() const;
    Vehicle* vehicle() const;

    // The runner `manager` flies, or null (no manager, or no runner of this kind on it).
    static PlayerController* Of(const TamberTemplate::LevelManager* manager);

    // Reads LevelManager.instance.level: its path and its starting levels.
    void Initialize() override;
    void GameStart();
    void GameEnd(bool success);
    void SetInputState(bool state);
    void OnDrag(Vector2 delta);
    void SetVehicle(int newV);
    void SetWeapon(int newW);
    void DoorPassed(int add, BaseStack::StackType upgradeType);
    void DegradeMost();
    void End(Transform& endPos);
    void EnableAttackMode();
    void HittedBonusWall(bool popVehicle);
    void BonusEnd(bool popVehicle);
    // Puts the craft `distance` units along its path (clamped to the path), as if it had flown
    // there: the next frames fly on from it. For tools that bring a run back to where it was (a
    // live reload); the game never calls it. Does nothing without a path.
    void PlaceAt(float distance);
    // Told by a drone or weapon stack that an obstacle destroyed it, just before it costs the
    // level; only the trace listens.
    void StackDestroyed(BaseStack::StackType type);

    RunnerState state() const { return state_; }
    // "waiting", "running", "approach", "attack", "finished", "failed".
    static std::string_view StateName(RunnerState state);
    Snapshot snapshot() const;

    void OnStart() override;
    void OnFrame() override;

    static void Describe(TypeBuilder<PlayerController>& t);
    bool ValidateData(std::string& error) const;

private:
    void Report(RunnerEvent event) { onRunnerEvent.Invoke(event); }
    // The active drone flying along its forward: the first "PlayerDetector" object within range.
    bool LookAhead(float range, RaycastHit& hit);
    void ReadMasks();
    // Shows `amount` as flying coins, first paying it to the saved total unless it is `saved`.
    void PayMoney(int amount, bool saved = false) const;
    void UpdateDroneLabel() const;

    Ref<Weapon> weapon_;
    Ref<Vehicle> vehicle_;
    RunnerState state_ = RunnerState::Waiting;
    bool runEnded_ = false;
    // The look-ahead's "PlayerDetector" and the reward probe's "Bonus", read once.
    bool masksRead_ = false;
    int detectorMask_ = 0;
    int bonusMask_ = 0;
};
