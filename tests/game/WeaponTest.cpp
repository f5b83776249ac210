/*
 * Fires the craft scene's weapons frame by frame and checks when volleys leave, what a bullet
 * carries, how it flies and when it goes back to its pool. Shots are counted through
 * Managers/Bullets_active, where a fired bullet sits until it is collected into Pools/Bullets. A
 * test opens the scene, calls Fire and, where flight matters, steps the world so that the physics
 * carries the bullet. A bullet whose flight has ended is switched off, and a step then moves it
 * back, so tests run one more step before looking in the pool.
 */
#include "CraftFixture.h"
#include "game/Bullet.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TrailRenderer.h"

#include <gtest/gtest.h>

namespace {

struct WeaponTest : CraftTest {
    // Calls Fire once per frame for `calls` frames and returns the calls that fired a volley.
    std::vector<int> VolleyCalls(Weapon& gun, int calls, int framesPerCall = 1) {
        std::vector<int> volleys;
        for (int i = 0; i < calls; ++i) {
            for (int f = 0; f < framesPerCall; ++f) {
                world->Step();
            }
            // Counted after the steps, so a bullet that went back to the pool during them cannot
            // hide the volley of this call.
            const int before = Handed();
            gun.Fire();
            if (Handed() > before) {
                volleys.push_back(i);
            }
        }
        return volleys;
    }
    // Bullets taken from the pool so far (they stay under the active holder until collected).
    int Handed() const { return Find("Managers/Bullets_active").transform().childCount() + collected; }
    // Needs at least one bullet under the holder, as it takes the last child. The count check is
    // an EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a reference.
    Bullet& OnlyBullet() const {
        Transform& active = Find("Managers/Bullets_active").transform();
        EXPECT_EQ(active.childCount(), 1);
        return *active.GetChild(active.childCount() - 1)->entity().GetComponent<Bullet>();
    }
    // An untagged collider on a layer bullets meet, across the line of fire.
    Entity& Block(float z, const char* tag = "Untagged") {
        Entity& block = world->CreateEntity("Block");
        block.SetLayer(LayerMask::NameToLayer("Obstacle"));
        block.SetTag(tag);
        block.transform().SetPosition({0, -0.3f, z});
        BoxCollider& box = block.AddComponent<BoxCollider>();
        // One unit deep along the flight, so a block at z spans z - 0.5 to z + 0.5. As a trigger
        // it reports the touch without pushing the bullet back, which leaves the stopping to the
        // game code.
        box.SetSize({4, 4, 1});
        box.isTrigger = true;
        return block;
    }
    int collected = 0;
};

// Seventy calls see volleys near calls 0, 30 and 60; the next would be due near 90. The tolerance
// of one call allows for rounding when frame times are summed.
TEST_F(WeaponTest, VolleysLeaveAtTheFireRateCountedOverFireCallsOnly) {
    Open();
    // Two volleys a second: at once, then after 0.5 s of frame time summed over the calls.
    std::vector<int> volleys = VolleyCalls(Gun(0), 70);
    ASSERT_EQ(volleys.size(), 3u);
    EXPECT_EQ(volleys[0], 0);
    EXPECT_NEAR(volleys[1], 30, 1);
    EXPECT_NEAR(volleys[2] - volleys[1], 30, 1);

    // Frames without a call do not count: every other frame, still 30 calls apart.
    Gun(1).entity().SetActive(true);
    // Two frames pass per call here. Were the skipped frames counted, the gap would shrink to
    // about 15 calls and a third volley would fit into the 40.
    volleys = VolleyCalls(Gun(1), 40, 2);
    ASSERT_EQ(volleys.size(), 2u);
    EXPECT_NEAR(volleys[1] - volleys[0], 30, 1);
}

TEST_F(WeaponTest, AVolleyTakesOneBulletPerFirePointWithTheWeaponsDamage) {
    Open();
    player->SetWeapon(2);
    world->Step();
    Gun(2).Fire();
    Transform& active = Find("Managers/Bullets_active").transform();
    ASSERT_EQ(active.childCount(), 3);
    // No step lies between Fire and these checks, so position and velocity can be compared
    // exactly. Child i is matched with muzzle i, which also holds the bullets to the order of the
    // fire points.
    for (int i = 0; i < 3; ++i) {
        Entity& shot = active.GetChild(i)->entity();
        const Transform& muzzle = *Gun(2).muzzles()[static_cast<size_t>(i)];
        EXPECT_EQ(shot.transform().position(), muzzle.position()) << "bullet " << i;
        EXPECT_EQ(shot.GetComponent<Bullet>()->damage(), 30);
        EXPECT_EQ(shot.GetComponent<Rigidbody>()->velocity, muzzle.forward() * Weapon::BULLET_SPEED);
    }
}

TEST_F(WeaponTest, AWeaponWithoutAFireRateFiresOnce) {
    Open();
    Gun(0).Configure(0.0f, Gun(0).muzzles(), 5);
    // At two volleys a second, 200 calls would give seven; with a rate of zero the first call
    // fires and the gun then stays silent.
    EXPECT_EQ(VolleyCalls(Gun(0), 200), std::vector<int>{0});
}

TEST_F(WeaponTest, APoolThatHandsOutNothingSkipsTheShots) {
    Open();
    PoolManager::instance->pools.clear();
    LogCapture log;
    Gun(0).Fire();
    // No frame passes between the two calls, so this one falls inside the countdown and asks the
    // pool for nothing. The single error also shows that a volley without a bullet still uses up
    // its turn.
    Gun(0).Fire();
    EXPECT_EQ(log.errors().size(), 1u) << "the one volley asked, the pool said why";
    EXPECT_EQ(FlyingBullets(), 0);
}

TEST_F(WeaponTest, BulletsFlyStraightUnderThePhysics) {
    Open();
    world->Step();
    Gun(0).Fire();
    Bullet& bullet = OnlyBullet();
    const Vector3 launch = bullet.launchPoint();
    EXPECT_EQ(launch, Gun(0).muzzles()[0]->position());
    world->StepSeconds(1.0f);
    const Vector3 flown = bullet.transform().position() - launch;
    // Ten units a second for one second; the 0.25 leaves room for about one frame of flight, 10 /
    // 60 = 0.17 units.
    EXPECT_NEAR(flown.z, 10.0f, 0.25f);
    EXPECT_NEAR(flown.x, 0.0f, 1e-4f);
    EXPECT_NEAR(flown.y, 0.0f, 1e-4f) << "no gravity";
}

TEST_F(WeaponTest, AMissedShotGoesBackToItsPoolAfterAHundredUnits) {
    Open();
    world->Step();
    Gun(0).Fire();
    Bullet& bullet = OnlyBullet();
    // At ten units a second, 9.9 s is 99 units and the bullet still flies; 0.2 s more takes it to
    // 101, past the limit of 100.
    world->StepSeconds(9.9f);
    EXPECT_TRUE(bullet.entity().activeSelf());
    world->StepSeconds(0.2f);
    EXPECT_FALSE(bullet.entity().activeSelf());
    world->Step();
    EXPECT_EQ(bullet.transform().parent(), &Find("Pools/Bullets").transform()) << "collected back";
    EXPECT_EQ(Find("Managers/Bullets_active").transform().childCount(), 0);
}

TEST_F(WeaponTest, ARelaunchedBulletStartsWithoutATrail) {
    Open();
    world->Step();
    Gun(0).Fire();
    Bullet& bullet = OnlyBullet();
    world->StepSeconds(0.5f);
    TrailRenderer& trail = *bullet.GetComponent<TrailRenderer>();
    ASSERT_FALSE(trail.points().empty());
    bullet.entity().SetActive(false);
    world->Step();
    ASSERT_EQ(bullet.transform().parent(), &Find("Pools/Bullets").transform());
    // The next volley, once the countdown has run out over the calls.
    Transform& active = Find("Managers/Bullets_active").transform();
    // The countdown runs over Fire calls, so about 30 are needed before the gun shoots again. The
    // cap of 40 ends the loop if it does not, and the assertion below then reports it.
    for (int i = 0; i < 40 && active.childCount() == 0; ++i) {
        world->Step();
        Gun(0).Fire();
    }
    ASSERT_EQ(active.childCount(), 1);
    ASSERT_EQ(&OnlyBullet(), &bullet) << "the same bullet, reused";
    // The trail fetched during the first flight is still the same object, because the bullet was
    // kept and not rebuilt. Points left in it would join the old path to the new one.
    EXPECT_TRUE(trail.points().empty());
}

TEST_F(WeaponTest, ABulletStopsAtWhatItTouchesUnlessItLetsBulletsPass) {
    struct Case {
        const char* tag;
        bool stops;
    };
    for (Case c : {Case{"Untagged", true}, Case{"BulletPass", false}}) {
        SCOPED_TRACE(c.tag);
        Open();
        const float muzzle = Gun(0).muzzles()[0]->position().z;
        // The near face is 2.5 units ahead and the far face 3.5, both well within one second's
        // flight of ten units, so a bullet that passes must end beyond muzzle + 3.5.
        Block(muzzle + 3.0f, c.tag);
        world->Step();
        Gun(0).Fire();
        Bullet& bullet = OnlyBullet();
        world->StepSeconds(1.0f);
        EXPECT_EQ(bullet.entity().activeSelf(), !c.stops);
        if (!c.stops) {
            EXPECT_GT(bullet.transform().position().z, muzzle + 3.5f) << "flown through";
        }
    }
}

} // namespace
