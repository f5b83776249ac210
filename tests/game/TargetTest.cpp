/*
 * Checks what happens when bullets and the craft meet walls, and how a run is paid at its end. The
 * tests place wall, bonus wall and finish templates into an opened craft world, let it run, and
 * read the player's levels, the recorded events and the money. Rewards reach the total through
 * coins, so money is compared after LandCoins.
 */
#include "CraftFixture.h"
#include "game/Bonus.h"
#include "game/Bullet.h"
#include "game/HitTarget.h"
#include "platform/physics/Collider.h"
#include "platform/render/TextLabel.h"

#include <gtest/gtest.h>

namespace {

using StackType = BaseStack::StackType;

struct TargetTest : CraftTest {
    // Takes the last child of the active bullets as the newest one, so it needs at least one
    // bullet in flight and should be called right after firing.
    Bullet& LastBullet() const {
        Transform& active = Find("Managers/Bullets_active").transform();
        return *active.GetChild(active.childCount() - 1)->entity().GetComponent<Bullet>();
    }
};

TEST_F(TargetTest, BulletsDamageTheWallTheyHitAndStopUnlessItLetsThemPass) {
    // The same shot is fired twice in fresh worlds, and the wall's tag alone decides whether the
    // bullet is still active afterwards.
    for (const char* tag : {"Untagged", "BulletPass"}) {
        SCOPED_TRACE(tag);
        Open();
        const float muzzle = Gun(0).muzzles()[0]->position().z;
        Entity& wall = Place("templates/wall", {0, -0.3f, muzzle + 3.0f});
        wall.SetTag(tag);
        world->Step();
        Gun(0).Fire();
        // Fetched before the flight, because a bullet that the wall stops is switched off on the
        // way.
        Bullet& bullet = LastBullet();
        world->StepSeconds(0.6f);
        EXPECT_FALSE(wall.transform().Find("Model")->entity().activeSelf())
            << "the first hit shows the cells";
        EXPECT_TRUE(wall.transform().Find("Cells")->entity().activeSelf());
        EXPECT_EQ(bullet.entity().activeSelf(), std::string(tag) == "BulletPass");
    }
}

TEST_F(TargetTest, FlyingIntoAStandingWallCostsTheStrongerLevel) {
    // The first weapon chips only 10 a volley at it, so the wall still stands when the craft arrives.
    Open();
    StartRun();
    Advance(0.6f);
    // The wall stands 6 ahead of the craft, and the second that follows is enough to reach it.
    Entity& wall = Place("templates/wall", player->transform().position() + Vector3(0, 0, 6));
    Advance(1.0f);
    EXPECT_EQ(player->currentWeapon, -1) << "a tie costs the weapon";
    EXPECT_EQ(player->currentVehicle, 0);
    EXPECT_FALSE(wall.GetComponent<Collider>()->enabled()) << "the wall burst";
}

TEST_F(TargetTest, TheRewardIsTheMultiplierUnderTheCraftTimesTheLevelSum) {
    struct Case {
        int multiplier; // 0: no bonus wall under the craft
        int drone;
        int weapon;
        int reward;
    };
    // The rewards are 5 x (3 + 2) = 25, then the plain sum 3 + 2 = 5 with no wall, then 3 x (0 -
    // 1) = -3, where the missing weapon counts as -1.
    for (Case c : {Case{5, 3, 2, 25}, Case{0, 3, 2, 5}, Case{3, 0, -1, -3}}) {
        SCOPED_TRACE(c.multiplier);
        Open([&] {
            container->droneStart = c.drone;
            container->weaponStart = c.weapon;
        });
        if (c.multiplier > 0) {
            Entity& wall = Place("templates/bonus-wall", player->transform().position());
            wall.GetComponent<Bonus>()->Initialize(Color::white, c.multiplier);
        }
        world->Step();
        const int money = Money();
        player->BonusEnd(false);
        const std::vector<Event> end = EventsOf(Event::Type::BonusEnd);
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0].multiplier, c.multiplier);
        EXPECT_EQ(end[0].reward, c.reward);
        LandCoins();
        // A negative reward appears in the event as it is, but nothing is taken from the player's
        // money.
        EXPECT_EQ(Money() - money, std::max(c.reward, 0));
    }
}

TEST_F(TargetTest, ARunThroughTheFinishEndsOnceAndPaysByTheWallUnderTheCraft) {
    Open([&] {
        container->droneStart = 2;
        container->weaponStart = 1;
    });
    std::vector<bool> ends;
    Level().endGameEvent.AddListener([&](bool success) { ends.push_back(success); });
    StartRun();
    Entity& finish = Place("templates/finish", player->transform().position() + Vector3(0, 0, 15));
    const int money = Money();
    // The limit of 20 x 60 frames turns a run that never ends into a failed assertion instead of a
    // hang.
    for (int frame = 0; frame < 20 * 60 && !TamberTemplate::LevelManager::gameEnded; ++frame) {
        world->Step();
    }
    ASSERT_TRUE(TamberTemplate::LevelManager::gameEnded);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(EventsOf(Event::Type::Finish).size(), 1u);
    EXPECT_EQ(EventsOf(Event::Type::Attack).size(), 1u);
    const std::vector<Event> end = EventsOf(Event::Type::BonusEnd);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_GE(end[0].multiplier, 1) << "the walls' floors lie under the whole attack run";
    // The level sum is 2 + 1 = 3, so a craft over the x2 wall, for example, must earn 6.
    EXPECT_EQ(end[0].reward, end[0].multiplier == 0 ? 3 : end[0].multiplier * 3) << "weapon 1 + drone 2";
    EXPECT_EQ(finish.transform().Find("BonusWalls/Bonus2/Label")->entity().GetComponent<TextLabel>()->text(),
              "x2");

    // Whatever the falling body touches from here on, nothing is paid or won again.
    Advance(3.0f);
    LandCoins();
    EXPECT_EQ(Money() - money, std::max(end[0].reward, 0));
    EXPECT_EQ(ends, std::vector<bool>{true});
}

} // namespace
