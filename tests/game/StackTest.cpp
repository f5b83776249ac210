/*
 * Drives a complete craft world through its player and checks how drone and weapon stacks react to
 * being shown, hidden, destroyed, drained and popped. Most tests start with Open, which can take a
 * lambda that sets the starting levels in the container, then move time with Advance or single
 * steps. Results are read back from the player's levels, the effects' play counts, the recorded
 * vibration pulses and the recorded events. Immunity runs through nearly everything here: a stack
 * just shown shrugs off destruction, so tests that want damage wait 0.6 s first. The last test
 * leaves the craft scene and loads small scenes with faults from disk.
 */
#include "CraftFixture.h"
#include "game/RotateTween.h"
#include "platform/Log.h"
#include "platform/RecordingHapticDevice.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tweens.h"
#include "template/BatteryPanel.h"
#include "template/DataManager.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using StackType = BaseStack::StackType;

struct StackTest : CraftTest {
    // The list grows through the whole test, so a later check sees the earlier pulses as well.
    const std::vector<int>& pulses() const { return world->recordedHaptics().pulses(); }
    // Both the lookup and the component are dereferenced unchecked, so the name must be a child of
    // Effects that carries a ParticleSystem.
    ParticleSystem& Effect(const char* name) const {
        return *Find(std::string("Effects/") + name).GetComponent<ParticleSystem>();
    }
    // Counts each bar's own switch, so the result does not depend on whether the panel above the
    // bars is showing.
    int LitBars() const {
        int n = 0;
        for (Transform* bar : Find("Canvas/GamePanel/BatteryPanel/Bars").transform().children()) {
            n += bar->entity().activeSelf() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(StackTest, AShownStackIsImmuneForHalfASecondEveryTimeItIsShown) {
    Open();
    // The first showing of a stack that started switched off counts like any other.
    EXPECT_TRUE(Drone(0).isImmune());
    EXPECT_TRUE(Gun(0).isImmune());
    // The two waits bracket the limit: 0.45 s is still inside the half second, and 0.1 s more
    // makes 0.55 s, just outside it.
    Advance(0.45f);
    EXPECT_TRUE(Drone(0).isImmune());
    Advance(0.1f);
    EXPECT_FALSE(Drone(0).isImmune());
    EXPECT_FALSE(Gun(0).isImmune());

    StartRun();
    // Takes the drone from level 0 to 1, so that level 0 is hidden and can be shown a second time
    // below.
    player->DoorPassed(1, StackType::Drone);
    Advance(0.6f);
    ASSERT_FALSE(Drone(1).isImmune());
    // From drone 1 and weapon 0 the two calls take one level from each kind, which brings drone 0
    // back into view and leaves no weapon, level -1.
    player->DegradeMost();
    player->DegradeMost();
    ASSERT_EQ(player->currentVehicle, 0);
    ASSERT_EQ(player->currentWeapon, -1);
    EXPECT_TRUE(Drone(0).isImmune()) << "shown again: immune again";
    Advance(0.45f);
    EXPECT_TRUE(Drone(0).isImmune());
    Advance(0.1f);
    EXPECT_FALSE(Drone(0).isImmune());
}

TEST_F(StackTest, HidingAnImmuneStackStopsTheEarliestEndOfImmunityWhicheverStackItBelongsTo) {
    // Starting without a weapon leaves the drone's end of immunity, due at 0.5 s, as the one
    // pending at first.
    Open([&] { container->weaponStart = -1; });
    Advance(0.2f);
    // The weapon is shown at 0.2 s, so its own immunity is due to end at 0.7 s, after the drone's.
    player->SetWeapon(0);
    Advance(0.1f);
    ASSERT_TRUE(Gun(0).isImmune());
    // The stop matches the method alone, so it takes the drone's pending end, the earlier one.
    player->SetWeapon(-1);
    // This reaches 1.0 s, past both due times, so whichever stack is still immune has lost its
    // timer.
    Advance(0.7f);
    EXPECT_TRUE(Drone(0).isImmune()) << "the drone stays immune until it is shown again";
    EXPECT_FALSE(Gun(0).isImmune()) << "the weapon's own timer ran on the hidden stack";

    // The drone is still immune, so the call must leave the level alone and give no pulse.
    Drone(0).DestroyStack();
    EXPECT_EQ(player->currentVehicle, 0);
    EXPECT_TRUE(pulses().empty());
}

TEST_F(StackTest, AStackDestroyedWhileImmuneIsUntouched) {
    Open();
    StartRun();
    // The checks below mean something only inside the immunity window, so the test stops here if
    // starting the run has used it up.
    ASSERT_TRUE(Drone(0).isImmune());
    // The count is compared with its value before the calls, so breaks played earlier would not
    // matter.
    const int breaks = Effect("Break").playCount();
    Drone(0).DestroyStack();
    Gun(0).DestroyStack();
    EXPECT_EQ(player->currentVehicle, 0);
    EXPECT_EQ(player->currentWeapon, 0);
    EXPECT_EQ(Effect("Break").playCount(), breaks);
    EXPECT_TRUE(pulses().empty());
    EXPECT_TRUE(EventsOf(Event::Type::StackDestroyed).empty());
}

TEST_F(StackTest, ADestroyedStackBreaksWithAPulseAndCostsALevelOfItsKind) {
    Open([&] {
        container->droneStart = 2;
        container->weaponStart = 1;
    });
    StartRun();
    // Both stacks were shown by Open and must outlive their half second before they can be
    // destroyed.
    Advance(0.6f);

    Drone(2).DestroyStack();
    EXPECT_EQ(player->currentVehicle, 1);
    EXPECT_EQ(Effect("Break").playCount(), 1);
    EXPECT_EQ(Effect("Break").transform().position(), Drone(2).transform().position());
    EXPECT_EQ(pulses(), std::vector<int>{75});
    world->Step();

    Gun(1).DestroyStack();
    EXPECT_EQ(player->currentWeapon, 0);
    EXPECT_EQ(Effect("Break").playCount(), 2);
    // The weapon's break plays 0.2 above its position, while the drone's plays exactly at its own.
    EXPECT_EQ(Effect("Break").transform().position(), Gun(1).transform().position() + Vector3(0, 0.2f, 0));
    EXPECT_EQ(pulses(), (std::vector<int>{75, 75}));
    // The events come in the order of destruction, drone first, and this copy is taken before the
    // third stack is destroyed further down.
    const std::vector<Event> destroyed = EventsOf(Event::Type::StackDestroyed);
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0].stack, StackType::Drone);
    EXPECT_EQ(destroyed[1].stack, StackType::Weapon);

    // With vibration off the level still goes, silently.
    TamberTemplate::DataManager::instance->SetVibration(false);
    // Drone 1 was shown when drone 2 broke, so it has an immunity window of its own to wait out.
    Advance(0.6f);
    Drone(1).DestroyStack();
    EXPECT_EQ(player->currentVehicle, 0);
    EXPECT_EQ(pulses().size(), 2u);
}

TEST_F(StackTest, ShowingAStackPlaysItsAppearEffect) {
    Open();
    world->Step();
    // The levels chosen here differ from the starting level 0, so each call really shows a new
    // stack.
    player->SetVehicle(3);
    EXPECT_EQ(Effect("Drone").transform().position(), Drone(3).transform().position());
    // The appear effect is scaled by kind: 1.5 for a drone, 2 for a weapon.
    EXPECT_EQ(Effect("Drone").transform().localScale(), Vector3::one * 1.5f);
    player->SetWeapon(2);
    EXPECT_EQ(Effect("Show").transform().position(), Gun(2).transform().position());
    EXPECT_EQ(Effect("Show").transform().localScale(), Vector3::one * 2.0f);
}

TEST_F(StackTest, TheBatteryRunsDownInFrameTimeAndReportsToTheBar) {
    Open();
    Vehicle& drone = Drone(0); // one second of charge
    ASSERT_EQ(LitBars(), 5);
    std::vector<float> fractions;
    int calls = 0;
    bool empty = false;
    // The cap of 100 calls makes a battery that never empties fail the count below instead of
    // hanging the test.
    while (!empty && calls < 100) {
        world->Step();
        empty = drone.Decharge();
        ++calls;
        fractions.push_back(drone.BatteryFraction());
        // After 24 frames of 1/60 s the charge is 36/60 = 0.6, which is three of five bars.
        if (calls == 24) {
            EXPECT_EQ(LitBars(), 3) << "0.6 of five bars";
        } else if (calls == 54) {
            // After 54 frames 6/60 = 0.1 is left, half a bar's worth, and one bar is still lit.
            EXPECT_EQ(LitBars(), 1) << "the last bar stays";
        }
    }
    // Repeated float subtraction can leave a tiny rest after the 60th call, so one call more or
    // less is accepted.
    EXPECT_NEAR(calls, 60, 1) << "a second of 1/60 s frames";
    EXPECT_NEAR(fractions.front(), 59.0f / 60.0f, 1e-5f);
    for (size_t i = 1; i < fractions.size(); ++i) {
        EXPECT_LT(fractions[i], fractions[i - 1]);
        EXPECT_NEAR(fractions[i - 1] - fractions[i], 1.0f / 60.0f, 1e-4f);
    }
    // The last call may take the fraction slightly below zero, but by less than one frame's share.
    EXPECT_LE(fractions.back(), 1e-5f);
    EXPECT_GT(fractions.back(), -1.0f / 60.0f);
    EXPECT_EQ(LitBars(), 1);
}

TEST_F(StackTest, TheChargeIsKeptWhileTheStackIsHidden) {
    Open();
    // Thirty frames of 1/60 s use half of the one second of charge.
    for (int i = 0; i < 30; ++i) {
        world->Step();
        Drone(0).Decharge();
    }
    player->SetVehicle(1);
    player->SetVehicle(0);
    // Time passes with the drone shown but without a Decharge call, so the charge must neither
    // fall nor refill.
    Advance(0.5f);
    EXPECT_NEAR(Drone(0).BatteryFraction(), 0.5f, 1e-4f);
    EXPECT_EQ(Drone(1).BatteryFraction(), 1.0f);
}

TEST_F(StackTest, PopFreesThePropellersIntoThePhysics) {
    Open();
    Transform& left = Find("Player/Body/Models/Vehicles/Drone0/PropL").transform();
    Transform& right = Find("Player/Body/Models/Vehicles/Drone0/PropR").transform();
    // Moving this propeller to the drone's origin makes its offset zero, which removes the random
    // part of the push.
    left.SetLocalPosition(Vector3::zero);
    Advance(1.1f); // the start spin is over: the drone stands upright
    Vehicle& drone = Drone(0);
    // Establishes that a spin is running, so that the count of zero after the pop shows that the
    // pop ended it.
    ASSERT_EQ(Tweens::CountOf(&right), 1) << "spinning";
    drone.Pop();

    // At the drone's origin only the lift along its own up is left.
    EXPECT_LT((left.entity().GetComponent<Rigidbody>()->velocity - Vector3(0, 3, 0)).magnitude(), 1e-5f);
    // Elsewhere the push adds the offset from the drone times a factor from 3 to 6.
    const Vector3 offset = right.position() - drone.transform().position();
    const Vector3 spread = right.entity().GetComponent<Rigidbody>()->velocity - Vector3(0, 3, 0);
    // The factor is random, so it is recovered from x, where the offset is not zero, and the same
    // factor must then explain y.
    const float r = spread.x / offset.x;
    EXPECT_GE(r, 3.0f);
    EXPECT_LE(r, 6.0f);
    EXPECT_NEAR(spread.y, offset.y * r, 1e-4f);
    EXPECT_NEAR(spread.z, 0.0f, 1e-4f);
    // A second pop pushes again.
    drone.Pop();
    // No physics step has run between the two pops, so gravity has not acted and the lifts add up
    // to 3 + 3 = 6.
    EXPECT_LT((left.entity().GetComponent<Rigidbody>()->velocity - Vector3(0, 6, 0)).magnitude(), 1e-5f);

    world->Step();
    for (Transform* p : {&left, &right}) {
        EXPECT_TRUE(p->entity().GetComponent<MeshRenderer>()->enabled()) << "the solid propeller shows";
        EXPECT_FALSE(p->Find("Blur")->entity().activeSelf()) << "the spinning look goes";
        EXPECT_FALSE(p->entity().GetComponent<Rigidbody>()->isKinematic);
        EXPECT_EQ(p->entity().GetComponent<RotateTween>(), nullptr);
        EXPECT_EQ(Tweens::CountOf(p), 0) << "the spin stopped where it stood";
        EXPECT_EQ(p->parent(), &drone.transform()) << "still a child of the drone";
    }

    // A drone without propellers has nothing to let go.
    Vehicle& bare = Drone(4);
    // Emptying the list turns this drone into one without propellers, and the pop passes by simply
    // returning.
    bare.propellers.clear();
    bare.Pop();
}

// Craft data that cannot work is refused when the scene loads, naming what is wrong.
TEST_F(StackTest, BrokenCraftDataIsRefusedWhereItIsWritten) {
    // Each case is one root entity as JSON, paired with a piece of the message that its load must
    // produce.
    struct Case {
        const char* entity;
        const char* fault;
    };
    const Case cases[] = {
        {R"({"name": "Player", "components": [{"type": "PlayerController", "vehiclesParent": "@Player/Models"}],
             "children": [{"name": "Models", "children": [{"name": "Drone0"}]}]})",
         "drone model 0 (\"Drone0\") under vehiclesParent has no Vehicle"},
        {R"({"name": "Drone", "components": [{"type": "Vehicle"}]})",
         "properties (a DronePropertiesScriptable)"},
        {R"({"name": "Drone", "components": [{"type": "Vehicle", "properties": "data/empty-battery"}]})",
         "chargeCapacity must be above 0"},
        {R"({"name": "Piece", "components": [{"type": "MeshRenderer", "materials": []},
             {"type": "CrackStackPiece", "health": 2, "materialIndexes": [1]}]})",
         "materialIndexes holds 1 but the renderer has 0 material slots"},
        {R"({"name": "Piece", "components": [{"type": "CrackStackPiece", "health": 0}]})",
         "health must be at least 1"},
    };
    {
        // Written before the loop because one case refers to this file, whose capacity of 0 is the
        // fault under test.
        std::ofstream(root / "data/empty-battery.json")
            << R"({"type": "DronePropertiesScriptable", "chargeCapacity": 0, "droneName": "Flat"})";
        std::ofstream(root / "scenes/index.json") << R"({"scenes": ["craft", "broken"]})";
    }
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the scene file is complete
        // before the new world reads it.
        std::ofstream(root / "scenes/broken.json") << R"({"roots": [)" << c.entity << "]}";
        // The previous world is destroyed before the next is built, so two worlds never exist side
        // by side.
        world.reset();
        WorldOptions options = FlowWorldOptions(":memory:", PlatformKind::AndroidPlayer);
        options.contentRoot = root;
        world = std::make_unique<World>(options);
        LogCapture log;
        EXPECT_FALSE(world->LoadScene("broken")) << c.fault;
        // The errors are joined because the expected one may stand among others, and the whole
        // text is printed if it is not found.
        std::string faults;
        for (const std::string& fault : world->lastLoadErrors()) {
            faults += fault + "\n";
        }
        EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
    }
}

} // namespace
