#pragma once
// The craft's runner. This first cut holds only what the level lifecycle needs: Initialize,
// called by LevelManager once it has built the level, takes the level's path, puts the craft on
// the path point nearest to where the scene placed it (the distance flown counts on from there)
// and takes the level's starting drone and weapon levels. Flying the path, steering, switching
// the drone and weapon models, firing and the finish sequence belong to the full runner, which
// extends this class in place.

#include "core/Ref.h"
#include "core/Vector2.h"
#include "game/BaseStack.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/spline/SplinePath.h"

class PlayerSwerve;
class Transform;
class Vehicle;
class Weapon;

class PlayerController : public Component {
public:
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

    // The active stacks, or null.
    Weapon* weapon() const;
    Vehicle* vehicle() const;

    // Reads LevelManager.instance.level: its path and its starting levels.
    void Initialize();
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

    static void Describe(TypeBuilder<PlayerController>& t);
};
