/*
 * Flies runs with a craft in a test world and checks PlayerController from the start to the end of
 * the level. Most tests call Play, which opens a level and waits until the craft is in steady
 * flight, then act on the player or put something in its way, advance time, and read its state,
 * shown models, money and recorded events. The finish goes in order from End through the approach
 * and the attack to the payment, and success follows later; losing the last drone level fails the
 * run instead. Several waits stop just before and just after a delay, so the amounts of time
 * matter.
 */
#include "AllocationCounter.h"
#include "CraftFixture.h"
#include "core/Mathf.h"
#include "game/HitTarget.h"
#include "game/Obstacle.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextLabel.h"
#include "template/BatteryPanel.h"
#include "template/CameraManager.h"
#include "template/DataManager.h"
#include "template/InputManager.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using State = PlayerController::RunnerState;
using StackType = BaseStack::StackType;
using TamberTemplate::CameraManager;
using TamberTemplate::LevelManager;

// Compares axis by axis, so a failure names the axis, and the tolerance holds for each one and not
// for the distance.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Adds to the craft fixture the start of a run, a list of the shown models, a record of how the
// level ended, and walls to fire at.
struct RunnerTest : CraftTest {
    // Opens with the given start levels and starts the run, then waits until the start spin
    // and the stacks' immunity are over.
    void Play(int droneStart, int weaponStart, const std::function<void()>& before = nullptr) {
        // Start levels are taken while the level opens, so they are set inside this callback.
        // `before` runs there too, for settings such as moveSpeed; a weapon start of -1 means no
        // weapon.
        Open([&] {
            container->droneStart = droneStart;
            container->weaponStart = weaponStart;
            if (before) {
                before();
            }
        });
        StartRun();
        Advance(1.1f);
    }

    // Lists every active model, so a comparison with a single index also fails when two models
    // show at once.
    std::vector<int> Shown(const char* parent) const {
        std::vector<int> shown;
        const Transform& models = Find(std::string("Player/Body/Models/") + parent).transform();
        for (int i = 0; i < models.childCount(); ++i) {
            if (models.GetChild(i)->entity().activeSelf()) {
                shown.push_back(i);
            }
        }
        return shown;
    }

    int Ends(bool success) const {
        int n = 0;
        for (bool e : ends) {
            n += e == success ? 1 : 0;
        }
        return n;
    }
    // Call it once the level is open and before anything can end the run, or the first result is
    // missed. Each result is added in order, so a second one would show too.
    void CountEnds() {
        Level().endGameEvent.AddListener([this](bool success) { ends.push_back(success); });
    }
    std::vector<bool> ends;

    // A wall `distance` ahead of the drone: a target wall from the template, or a bare trigger.
    Entity& Wall(float distance, const char* layer = "PlayerDetector", bool target = true,
                 const char* path = "templates/wall") {
        // Measured from the vehicle at the time of the call; a flying craft closes in from there,
        // so tests that need a fixed distance set moveSpeed to 0.
        const Vector3 at = player->vehicle()->transform().position() + Vector3(0, 0, distance);
        Entity* wall = nullptr;
        if (target) {
            wall = &Place(path, at);
        } else {
            wall = &world->CreateEntity("Wall");
            wall->transform().SetPosition(at);
            // A collider without a HitTarget, for checking that the look-ahead wants more than
            // something on the right layer.
            BoxCollider& box = wall->AddComponent<BoxCollider>();
            box.SetSize({3, 3, 0.4f});
            box.isTrigger = true;
        }
        wall->SetLayer(LayerMask::NameToLayer(layer));
        return *wall;
    }
};

TEST_F(RunnerTest, BeforeTheStartTheCraftWaitsOnItsPathAndIgnoresDoors) {
    Open();
    EXPECT_EQ(player->state(), State::Waiting);
    EXPECT_EQ(player->currentVehicle, 0);
    EXPECT_EQ(player->currentWeapon, 0);
    EXPECT_EQ(player->vehicle(), &Drone(0));
    EXPECT_EQ(player->weapon(), &Gun(0));
    EXPECT_EQ(Shown("Vehicles"), std::vector<int>{0});
    EXPECT_EQ(Shown("Weapons"), std::vector<int>{0});
    EXPECT_FALSE(body->canRotate) << "taking the start level spins the body once";
    EXPECT_EQ(body->droneName->text(), "Scout");

    // No start was given, so neither a second of waiting nor the doors after it may change
    // anything.
    Advance(1.0f);
    player->DoorPassed(1, StackType::Drone);
    player->DoorPassed(1, StackType::Weapon);
    EXPECT_EQ(player->currentVehicle, 0);
    EXPECT_EQ(player->currentWeapon, 0);
    EXPECT_EQ(player->transform().position(), Vector3::zero);
    EXPECT_FALSE(player->canMove);
}

TEST_F(RunnerTest, TheCraftStartsOnThePathPointNearestItsPlace) {
    Open([&] { player->transform().SetPosition({3, 2, 40}); });
    // The path runs along z here, so the nearest point drops the offsets in x and y. The distance
    // travelled has to begin at that point as well, or the first frame would move the craft
    // somewhere else.
    ExpectNear(player->transform().position(), {0, 0, 40});
    EXPECT_NEAR(player->movedDist, 40.0f, 1e-3f);
}

TEST_F(RunnerTest, TheCraftFliesThePathByDistanceAndTheCameraFollowsRigidly) {
    Play(0, 0);
    EXPECT_EQ(player->state(), State::Running);
    const CameraManager& camera = *CameraManager::instance;
    for (int frame = 0; frame < 90; ++frame) {
        const float before = player->movedDist;
        world->Step();
        // 10 units a second at 60 frames a second, so 0.1667 a frame.
        EXPECT_NEAR(player->movedDist - before, 10.0f / 60.0f, 1e-4f);
        ExpectNear(player->transform().position(), {0, 0, player->movedDist});
        // Offset (0, 3, -4) scaled to the distance 10, after this frame's movement.
        ExpectNear(camera.transform().position(), player->transform().position() + Vector3(0, 6, -8));
    }
}

TEST_F(RunnerTest, TheFingerSteersInsideTheRoad) {
    Play(0, 0);
    // The press sets the point that the drag is measured from, so it gets a frame of its own
    // before the finger moves.
    world->Pointer().Down(540, 960);
    world->Step();
    // A tenth of the screen's width asks for 0.7 units.
    world->Pointer().Move(648, 960);
    world->Step();
    // 108 of 1080 pixels is a tenth of the width, and 0.1 * 7 = 0.7.
    EXPECT_NEAR(player->inputRoadX, 0.7f, 1e-4f);
    for (int frame = 0; frame < 120; ++frame) {
        const float before = player->currentRoadX;
        world->Step();
        // The craft covers 8/60 of the remaining way each frame: from 0 the first step would reach
        // 0.093, and later steps get smaller.
        EXPECT_NEAR(player->currentRoadX, Mathf::Lerp(before, 0.7f, 8.0f / 60.0f), 1e-5f);
        EXPECT_EQ(body->transform().localPosition().x, player->currentRoadX) << "the body slides with it";
    }
    // Far past the edge the offset stops at roadClamp.
    world->Pointer().Move(-1500, 960);
    // The finger has moved 2148 pixels to the left, which asks for about -13.9 units, far outside
    // the limit of -3.
    world->Step();
    EXPECT_EQ(player->inputRoadX, -3.0f);
    world->Pointer().Up(-1500, 960);
    world->Step();
}

TEST_F(RunnerTest, DragDeltasAreClampedToTheRoad) {
    Open();
    struct Case {
        float from;
        Vector2 delta;
        float to;
    };
    // The sum is clamped, not the delta: 2.5 + 0.7 stops at 3, and 3 - 7 goes right across to -3.
    // The vertical part has no effect, as the case with 5.0 shows.
    for (Case c : {Case{2.5f, {0.1f, 0.4f}, 3.0f}, Case{-2.5f, {-0.1f, 0.0f}, -3.0f},
                   Case{0.0f, {0.2f, 5.0f}, 1.4f}, Case{3.0f, {-1.0f, 0.0f}, -3.0f}}) {
        player->inputRoadX = c.from;
        player->OnDrag(c.delta);
        EXPECT_NEAR(player->inputRoadX, c.to, 1e-5f) << c.from << " + 7 * " << c.delta.x;
    }
}

TEST_F(RunnerTest, LevelChangesFollowDoorsDegradingAndTheTopLevel) {
    struct Case {
        const char* name;
        int droneStart;
        int weaponStart;
        std::function<void(PlayerController&)> action;
        int drone;
        int weapon;
        // Money gained by the action, nonzero where a door is passed at the top level.
        int paid;
        // Whether the action sets the body spinning, which shows as canRotate being false straight
        // afterwards.
        bool spin;
        // The drone's name goes on the label whenever the drone level is set, changed or not.
        bool label;
    };
    // The top levels here are 4 for the drone and 2 for the weapon. Drone changes spin the body
    // and weapon changes do not. On equal levels degrading takes from the weapon, unless there is
    // none.
    const Case cases[] = {
        {"a drone door steps up with a spin", 1, 0,
         [](PlayerController& p) { p.DoorPassed(1, StackType::Drone); }, 2, 0, 0, true, true},
        {"a drone door at the top pays the level", 4, 0,
         [](PlayerController& p) { p.DoorPassed(1, StackType::Drone); }, 4, 0, 4, false, true},
        {"a weapon door at the top pays the level", 0, 2,
         [](PlayerController& p) { p.DoorPassed(1, StackType::Weapon); }, 0, 2, 2, false, false},
        {"a weapon door without a weapon shows the first", 1, -1,
         [](PlayerController& p) { p.DoorPassed(1, StackType::Weapon); }, 1, 0, 0, false, false},
        {"a lost weapon counts up again from below zero", 1, 0,
         [](PlayerController& p) {
             // The count goes 0, -1, -2 and back to -1. Losses below -1 are remembered, so a
             // single door is not enough to bring the weapon back.
             p.DoorPassed(-1, StackType::Weapon);
             p.DoorPassed(-1, StackType::Weapon);
             p.DoorPassed(1, StackType::Weapon);
         },
         1, -1, 0, false, false},
        {"degrading a tie takes the weapon's level", 2, 2, [](PlayerController& p) { p.DegradeMost(); }, 2, 1,
         0, false, false},
        {"degrading a stronger drone takes the drone's level", 2, 1,
         [](PlayerController& p) { p.DegradeMost(); }, 1, 1, 0, true, true},
        {"degrading without a weapon takes the drone's level", 2, -1,
         [](PlayerController& p) { p.DegradeMost(); }, 1, -1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.droneStart, c.weaponStart);
        // The spin from the start has to be over, or the check after the action could not tell a
        // new spin from the old one.
        ASSERT_TRUE(body->canRotate);
        const int money = Money();
        // Emptied so that writing the name is visible even when the drone, and with it the name,
        // stays the same.
        body->droneName->SetText("");
        c.action(*player);
        // Read before any time passes, while a spin started by the action is still going on.
        EXPECT_EQ(body->canRotate, !c.spin);
        // Lets paid coins arrive before the money is compared.
        LandCoins();
        EXPECT_EQ(player->currentVehicle, c.drone);
        EXPECT_EQ(player->currentWeapon, c.weapon);
        EXPECT_EQ(Shown("Vehicles"), std::vector<int>{c.drone});
        EXPECT_EQ(Shown("Weapons"), c.weapon >= 0 ? std::vector<int>{c.weapon} : std::vector<int>{});
        EXPECT_EQ(player->weapon(), c.weapon >= 0 ? &Gun(c.weapon) : nullptr);
        EXPECT_EQ(Money() - money, c.paid);
        EXPECT_EQ(body->droneName->text(), c.label ? Drone(c.drone).properties->DroneName() : "");
    }
}

TEST_F(RunnerTest, AWeaponDoorAtTheTopShowsTheSameModelAfreshWithItsImmunity) {
    Play(0, 2);
    // The immunity from the start must have run out, or the check after the door would pass
    // without the model being shown again.
    ASSERT_FALSE(Gun(2).isImmune());
    player->DoorPassed(1, StackType::Weapon);
    EXPECT_TRUE(Gun(2).entity().activeSelf());
    EXPECT_TRUE(Gun(2).isImmune());
    // Level 2 is the top, so this door also pays; its coins land before the test ends.
    LandCoins();
}

TEST_F(RunnerTest, LosingTheLastDroneLevelPopsStunsAndFailsOnce) {
    Play(0, 0);
    CountEnds();
    ParticleSystem& stun = *body->stunParticle;
    Rigidbody& propeller = *Find("Player/Body/Models/Vehicles/Drone0/PropL").GetComponent<Rigidbody>();

    player->DoorPassed(-1, StackType::Drone);
    // The drop pops and stuns, then the fail listener does both again in the same frame.
    EXPECT_EQ(stun.playCount(), 2);
    // No longer kinematic, so the propeller has come loose and physics moves it.
    EXPECT_FALSE(propeller.isKinematic);
    EXPECT_FALSE(body->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_TRUE(LevelManager::gameEnded);
    EXPECT_EQ(player->state(), State::Failed);
    EXPECT_FALSE(player->canMove);
    EXPECT_EQ(player->currentVehicle, 0) << "the level is not stored below 0";

    // A failed run neither travels nor pays: a late force end is ignored.
    const float z = player->transform().position().z;
    const int money = Money();
    player->HittedBonusWall(false);
    // Longer than the 1.5 s by which success follows a finished run, so a success wrongly set
    // going by the late call would be in `ends`.
    Advance(2.5f);
    EXPECT_EQ(player->transform().position().z, z);
    EXPECT_EQ(Money(), money);
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_LT(body->transform().position().y, 0.0f) << "the stunned body falls";
}

TEST_F(RunnerTest, AnObstacleOnThePathCostsOneLevelOfTheStackItTouches) {
    struct Case {
        Vector3 place;
        Vector3 size;
        StackType stack;
    };
    // The drone's box reaches 0.6 sideways, the weapon's hangs from -0.45 to -0.15 below the path;
    // the first stays clear of the weapon even while the body spins.
    for (Case c : {Case{{1.0f, 0, 5}, {1, 1, 2}, StackType::Drone},
                   Case{{0, -0.8f, 5}, {2, 0.9f, 2}, StackType::Weapon}}) {
        Play(2, 2);
        Entity& block = world->CreateEntity("Obstacle");
        block.SetLayer(LayerMask::NameToLayer("Obstacle"));
        // The craft has already moved during Play, so the block is placed 5 units ahead of where
        // it is now. The second of flight below covers 10 units and takes the craft past it.
        block.transform().SetPosition(c.place + Vector3(0, 0, player->transform().position().z));
        block.AddComponent<Rigidbody>().isKinematic = true;
        BoxCollider& box = block.AddComponent<BoxCollider>();
        box.SetSize(c.size);
        box.isTrigger = true;
        block.AddComponent<Obstacle>();
        // Through it: the stack shown next is immune while it is still inside.
        Advance(1.0f);
        // Both levels start at 2: the stack that was touched drops to 1 and the other one keeps
        // its level.
        EXPECT_EQ(player->currentVehicle, c.stack == StackType::Drone ? 1 : 2);
        EXPECT_EQ(player->currentWeapon, c.stack == StackType::Weapon ? 1 : 2);
        // Exactly one event, so the model shown in place of the lost one was not destroyed by the
        // same block.
        ASSERT_EQ(EventsOf(Event::Type::StackDestroyed).size(), 1u);
        EXPECT_EQ(EventsOf(Event::Type::StackDestroyed)[0].stack, c.stack);
    }
}

TEST_F(RunnerTest, TheLookAheadFiresAtTargetWallsWithinFifteenUnits) {
    struct Case {
        float distance;
        const char* layer;
        bool target;
        bool fires;
    };
    // The first case fires; each of the others changes one condition: a distance past 15, no
    // HitTarget, or another layer.
    for (Case c : {Case{14.0f, "PlayerDetector", true, true}, Case{16.0f, "PlayerDetector", true, false},
                   Case{14.0f, "PlayerDetector", false, false}, Case{14.0f, "Default", true, false}}) {
        SCOPED_TRACE(std::to_string(c.distance) + " on " + c.layer);
        // The craft holds still so the distance stays what the case says.
        Play(0, 0, [&] { player->moveSpeed = 0.0f; });
        // No bullet is in the air yet, so one seen after the next step was fired at this wall.
        ASSERT_EQ(FlyingBullets(), 0);
        Wall(c.distance, c.layer, c.target);
        world->Step();
        EXPECT_EQ(FlyingBullets() > 0, c.fires);
    }
}

TEST_F(RunnerTest, TheFinishLinesUpAttacksDrainsTheBatteryAndPaysTheLevelSum) {
    Play(2, 1);
    CountEnds();
    // Steer aside first, so the approach has something to straighten out.
    player->inputRoadX = 2.0f;
    Advance(1.0f);
    ASSERT_GT(body->transform().localPosition().x, 1.0f);

    Entity& marker = world->CreateEntity("End");
    const Vector3 p = player->transform().position();
    marker.transform().SetPosition({0.5f, -1.0f, p.z + 6.0f});
    // Read before End, which starts to raise the camera offset.
    const float offsetY = CameraManager::instance->offset.y;
    BatteryPanel& battery = *Find("Canvas/GamePanel/BatteryPanel").GetComponent<BatteryPanel>();

    player->End(marker.transform());
    EXPECT_EQ(player->state(), State::Approach);
    EXPECT_FALSE(player->canMove);
    EXPECT_FALSE(player->inputState);
    // The approach takes over the steering, so the player must have stopped listening to drags.
    EXPECT_EQ(TamberTemplate::InputManager::instance->onDragDelta.ListenerCount(), 0);
    // Enough for the camera, the battery bar and the body to finish their slides, though the craft
    // is still on its way to the marker.
    Advance(0.55f);
    EXPECT_NEAR(CameraManager::instance->offset.y, offsetY + 2.5f, 1e-4f);
    EXPECT_NEAR(battery.transform().position().x, 150.0f, 1e-3f) << "the battery bar slid in";
    EXPECT_NEAR(body->transform().localPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(body->transform().localPosition().y, -1.0f, 1e-4f) << "down to the marker's height";
    EXPECT_FALSE(player->attackMode);

    // Makes 1.5 s since End: the craft has arrived, but the attack has not begun. The further 0.05
    // s takes it over that edge.
    Advance(0.95f);
    // The craft takes the marker's x and z but keeps its own height; going down to the marker is
    // left to the body, checked above as a local offset of -1.
    ExpectNear(player->transform().position(), {0.5f, p.y, p.z + 6.0f});
    EXPECT_FALSE(player->attackMode) << "the attack waits for 1.5 s of timer passes";
    Advance(0.05f);
    ASSERT_TRUE(player->attackMode);
    EXPECT_EQ(player->state(), State::Attack);

    // The attack run: straight on at a rising speed, firing, until drone 2's 3 s are used up.
    const float left = player->snapshot().battery * 3.0f;
    int attackFrames = 0;
    float speed = player->endSpeedM;
    // The cap ends the loop if the battery never runs out; it lies well above the 180 frames of a
    // full one.
    while (player->attackMode && attackFrames < 400) {
        const float z = player->transform().position().z;
        world->Step();
        ++attackFrames;
        // In the frame that empties the battery the run is over, so the rules for speed and
        // distance no longer apply.
        if (player->attackMode) {
            EXPECT_GT(player->endSpeedM, speed);
            // The usual 10 units a second multiplied by the current endSpeedM, over one frame.
            EXPECT_NEAR(player->transform().position().z - z, 10.0f * player->endSpeedM / 60.0f, 1e-3f);
            speed = player->endSpeedM;
        }
    }
    EXPECT_NEAR(static_cast<float>(attackFrames), left * 60.0f, 1.0f) << "frames of battery left";
    EXPECT_GT(FlyingBullets(), 0);
    EXPECT_EQ(player->state(), State::Finished);
    EXPECT_FALSE(Find("Player/Body/Models/Vehicles/Drone2/PropR").GetComponent<Rigidbody>()->isKinematic)
        << "an empty battery pops the drone";
    EXPECT_FALSE(body->droneName->entity().activeSelf());
    EXPECT_EQ(Find("Player/Body/Confetti/Left").GetComponent<ParticleSystem>()->playCount(), 1);
    const std::vector<Event> end = EventsOf(Event::Type::BonusEnd);
    ASSERT_EQ(end.size(), 1u);
    // A multiplier of 0 does not cancel the reward, which is still the level sum, 2 + 1.
    EXPECT_EQ(end[0].multiplier, 0) << "no bonus wall under the craft";
    EXPECT_EQ(end[0].reward, 3);
    EXPECT_TRUE(end[0].pop);

    // Money() already holds the whole reward here, while the counter on screen lags behind until
    // the coins land.
    const int shown = ShownMoney();
    EXPECT_EQ(Money() - shown, 3) << "weapon 1 + drone 2, saved whole at the end, before any coin lands";
    EXPECT_EQ(TamberTemplate::DataManager::instance->level, 2) << "saved with the next level";
    // The waits end 1.45 s and 1.55 s after the end of the run, on either side of the 1.5 s delay.
    Advance(1.45f);
    EXPECT_TRUE(ends.empty()) << "success comes 1.5 s after the end";
    Advance(0.1f);
    EXPECT_EQ(ends, std::vector<bool>{true});
    LandCoins();
    EXPECT_EQ(ShownMoney() - shown, 3) << "the counter caught up coin by coin";
    Advance(0.6f);
    EXPECT_NEAR(battery.transform().position().x, -150.0f, 1e-3f) << "and slid out again";
}

TEST_F(RunnerTest, TheRunEndsOncePerPlay) {
    Play(1, 1);
    CountEnds();
    Entity& marker = world->CreateEntity("End");
    // The marker lies on the craft itself, so there is no way to go, yet the approach still takes
    // its 1.5 s.
    marker.transform().SetPosition(player->transform().position());
    player->End(marker.transform());
    Advance(1.6f);
    ASSERT_TRUE(player->attackMode);
    // Taken before the first hit: drone 1 and weapon 1 make the expected gain 2.
    const int money = Money();

    player->HittedBonusWall(true);
    // The popped body falling into another bonus wall, then the force end behind the row.
    player->HittedBonusWall(true);
    player->HittedBonusWall(false);
    // Longer than the delay before success, so a second success from the later calls would be in
    // the list by now.
    Advance(1.6f);
    LandCoins();
    EXPECT_EQ(Money() - money, 2) << "paid once";
    EXPECT_EQ(ends, std::vector<bool>{true}) << "one success, so no level is skipped";
    EXPECT_EQ(EventsOf(Event::Type::BonusEnd).size(), 1u);
}

TEST_F(RunnerTest, ALevelLostDuringTheApproachStaysLost) {
    // The lowest drone level and no weapon, so degrading once takes the last drone level and fails
    // the run.
    Play(0, -1);
    CountEnds();
    Entity& marker = world->CreateEntity("End");
    marker.transform().SetPosition(player->transform().position() + Vector3(0, 0, 5));
    player->End(marker.transform());
    Advance(0.5f);
    // A target wall still standing on the way takes the last level.
    player->DegradeMost();
    // Two seconds since End in all, past the 1.5 s at which the attack would have begun if the
    // approach had gone on.
    Advance(1.5f);
    EXPECT_FALSE(player->attackMode) << "no attack run after the failure";
    EXPECT_EQ(player->state(), State::Failed);
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_TRUE(EventsOf(Event::Type::Attack).empty());
}

TEST_F(RunnerTest, ANegativeLevelSumPaysNothingButStillWins) {
    Play(0, -1);
    CountEnds();
    const int money = Money();
    // Ends the run directly, without approach or attack; the outcome depends on the levels alone.
    player->BonusEnd(false);
    Advance(1.6f);
    LandCoins();
    EXPECT_EQ(Money(), money);
    EXPECT_EQ(ends, std::vector<bool>{true});
    // Drone 0 and weapon -1 add up to -1. The event reports that sum as it is, though no money is
    // taken away.
    EXPECT_EQ(EventsOf(Event::Type::BonusEnd).at(0).reward, -1);
}

TEST_F(RunnerTest, TheRunnerReportsLevelChangesAndTheStepsOfTheFinish) {
    Open();
    // Opening the level reports the start levels as changes, the drone first and then the weapon.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Event::Type::LevelChange);
    EXPECT_EQ(events[0].stack, StackType::Drone);
    EXPECT_EQ(events[0].from, -1);
    EXPECT_EQ(events[0].to, 0);
    EXPECT_EQ(events[1].stack, StackType::Weapon);
    EXPECT_EQ(events[1].to, 0);

    StartRun();
    Advance(1.0f);
    // Takes the place of an obstacle's contact.
    Drone(0).DestroyStack();
    std::vector<std::string> names;
    for (const Event& e : events) {
        names.emplace_back(Event::Name(e.type));
    }
    // Destroyed by an obstacle at level 0: the drone is lost and the run fails.
    EXPECT_EQ(names, (std::vector<std::string>{"levelChange", "levelChange", "stackDestroyed"}));
    EXPECT_EQ(player->state(), State::Failed);
    EXPECT_EQ(PlayerController::StateName(player->state()), "failed");

    const PlayerController::Snapshot s = player->snapshot();
    EXPECT_EQ(s.state, State::Failed);
    // Stays at 0 although the drone is lost, and for the same reason no third levelChange is
    // listed above.
    EXPECT_EQ(s.droneLevel, 0);
    EXPECT_EQ(s.weaponLevel, 0);
    // Still full, as the battery drains during the attack and this run never got there.
    EXPECT_EQ(s.battery, 1.0f);
    EXPECT_EQ(s.position, player->transform().position());
}

TEST_F(RunnerTest, ASteadyFrameOfTheRunAllocatesNothing) {
    // Held on the spot, so the wall ahead stays in reach while the pool grows to its need.
    Play(1, 2, [&] { player->moveSpeed = 0.0f; });
    // It has to stand through 150 frames of warming up and 30 measured ones, or the firing would
    // stop.
    Wall(14.0f, "PlayerDetector", true, "templates/sturdy-wall");
    world->Pointer().Down(540, 960);
    // Long enough for the bullets in use to reach their steady number, so that the pool has
    // stopped growing when counting starts.
    for (int frame = 0; frame < 150; ++frame) {
        world->Pointer().Move(540.0f + frame, 960);
        world->Step();
    }
    const std::size_t before = allocationCount();
    for (int frame = 0; frame < 30; ++frame) {
        // Carries on from where the finger stopped and moves back, so steering is at work in the
        // measured frames too.
        world->Pointer().Move(690.0f - 3.0f * frame, 960);
        world->Step();
    }
    EXPECT_EQ(allocationCount() - before, 0u);
    // Shows that the measured frames were busy ones; frames without firing would make the zero
    // above meaningless.
    EXPECT_GT(FlyingBullets(), 0);
}

} // namespace
