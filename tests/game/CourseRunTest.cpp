// The course objects met by the real craft: the craft tests' scene (CraftFixture), with the
// course's door groups copied into its content.

#include "CraftFixture.h"
#include "core/Mathf.h"
#include "game/Door.h"
#include "game/DoorContainer.h"
#include "game/End.h"
#include "game/ForceEnd.h"
#include "game/HitTarget.h"
#include "platform/RecordingHapticDevice.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"
#include "template/DataManager.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using State = PlayerController::RunnerState;
using TamberTemplate::DataManager;
using TamberTemplate::LevelManager;

// Adds the course's door groups to the craft scene, with helpers that start a run and put a chosen
// door in the craft's way. Play() goes through Open(), which destroys the old world, so a
// reference to a wall, door or craft from before a Play() must not be used after it.
class CourseRunTest : public CraftTest {
protected:
    CourseRunTest() {
        namespace fs = std::filesystem;
        const fs::path course = fs::path(DRONERUN_SOURCE_DIR) / "tests/game/course-content";
        for (const char* file :
             {"templates/door.json", "templates/mixed-pair.json", "templates/weapon-pair.json",
              "templates/weapon-triple.json", "materials/frame.json", "data/door-icons.json",
              "sprites/icon-drone.png", "sprites/icon-weapon.png", "sprites/icon-other.png"}) {
            // copy_file() creates no folders, so each target's folder is made first. Overwriting
            // lets a course file replace one of the same name that the base fixture already
            // copied, where a plain copy would fail.
            fs::create_directories((root / file).parent_path());
            fs::copy_file(course / file, root / file, fs::copy_options::overwrite_existing);
        }
    }

    // A run with the given start levels, past the start spin and the first immunity window.
    void Play(int droneStart, int weaponStart) {
        // The levels are set in Open()'s callback because the craft takes its start in the first
        // frame, which Open() itself runs; set afterwards they would come too late.
        Open([&] {
            container->droneStart = droneStart;
            container->weaponStart = weaponStart;
        });
        StartRun();
        Advance(1.1f);
    }

    // Measured from where the craft is at the moment of the call. The craft moves with every frame
    // of a run, so calls with a step between them give different points.
    Vector3 Ahead(float distance) const { return player->transform().position() + Vector3(0, 0, distance); }
    Collider& CraftCollider() const { return *Find("Player/Body").GetComponent<Collider>(); }

    // A door group placed so that door `through` stands across the craft's path `distance` ahead.
    Entity& DoorsAhead(const std::string& group, int through, float distance) {
        // The group is placed once just to read the door's local x, then shifted sideways by it:
        // with the door at local x 1.5 and the craft at x 0, the group goes to -1.5 and the door
        // stands at 0. This counts on an unrotated, unscaled group, and no frame runs between the
        // two Ahead() calls.
        Entity& doors = Place("templates/" + group, Ahead(distance));
        const float x = doors.transform().Find("Door" + std::to_string(through))->localPosition().x;
        doors.transform().SetPosition(Ahead(distance) - Vector3(x, 0, 0));
        return doors;
    }
    static Door& DoorOf(Entity& group, int i) {
        return *group.transform().Find("Door" + std::to_string(i))->entity().GetComponent<Door>();
    }
    // Counts the recorded pulses equal to 50. They are read from the current world, so those of an
    // earlier row do not add up.
    int MediumPulses() const {
        const auto& pulses = world->recordedHaptics().pulses();
        return static_cast<int>(std::count(pulses.begin(), pulses.end(), 50));
    }
};

TEST_F(CourseRunTest, WallContactsCountOnlyForTheCraftAgainstAStandingWallWhileTheLevelIsOn) {
    struct Row {
        const char* name;
        // Runs once the wall has started and before the craft reaches it; empty when the row
        // changes nothing.
        std::function<void(HitTarget&, LevelManager&)> before;
        int drone;
        bool burst;
        // The craft goes on running unless the contact ended the run; after the level has ended
        // its state is the end's business.
        std::optional<State> state;
    };
    const std::vector<Row> rows = {
        {"a standing wall costs the stronger level and bursts", nullptr, 1, true, State::Running},
        {"a burst wall lets the craft pass", [](HitTarget& wall, LevelManager&) { wall.Damage(100); }, 2,
         true, State::Running},
        {"after the level has ended nothing happens",
         [](HitTarget&, LevelManager& level) { level.Success(); }, 2, false, std::nullopt},
        {"a bonus wall ends the run and takes no damage",
         [](HitTarget& wall, LevelManager&) { wall.SetBonus(); }, 2, false, State::Finished},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first weapon chips 10 a volley at the wall ahead, far from bursting it before the
        // craft arrives; with drone 2 against weapon 0 a wall costs a drone level.
        Play(2, 0);
        Entity& wall = Place("templates/wall", Ahead(8));
        HitTarget& target = *wall.GetComponent<HitTarget>();
        // The new wall starts in this frame, so the row's change acts on a wall that is already
        // standing.
        world->Step();
        if (row.before) {
            row.before(target, Level());
        }
        Advance(1.5f);

        EXPECT_EQ(player->currentVehicle, row.drone);
        EXPECT_EQ(player->currentWeapon, 0);
        // A burst shows as a switched-off collider, which is also why the craft can fly through a
        // wall that was burst beforehand.
        EXPECT_EQ(!wall.GetComponent<Collider>()->enabled(), row.burst);
        if (!row.burst) {
            EXPECT_GT(target.currentHealth(), 0) << "the craft did not break through";
        }
        if (row.state) {
            EXPECT_EQ(player->state(), *row.state);
        }
        const auto ends = EventsOf(Event::Type::BonusEnd);
        // An empty state compares unequal to Finished, so the row that ends the level expects no
        // bonus end, like the running ones.
        EXPECT_EQ(ends.size(), row.state == State::Finished ? 1u : 0u);
        if (!ends.empty()) {
            EXPECT_TRUE(ends[0].pop) << "a bonus wall pops the drone";
        }
        LandCoins();
    }
}

// The probe shares the craft's layer but at first lacks its tag, so the tag alone decides between
// the two halves of the test. Wall and probe stand at x 20, aside from the craft's path, so that
// the craft itself does not touch them.
TEST_F(CourseRunTest, OnlyTheColliderTaggedPlayerCountsAgainstAWall) {
    Play(2, 0);
    Entity& wall = Place("templates/wall", {20, 0, 50});
    Entity& probe = world->CreateEntity("Probe");
    probe.SetLayer(LayerMask::NameToLayer("Player"));
    probe.transform().SetPosition({20, 0, 40});
    probe.AddComponent<Rigidbody>().isKinematic = true;
    probe.AddComponent<BoxCollider>();
    Advance(0.1f);

    probe.transform().SetPosition({20, 0, 50});
    Advance(0.1f);
    EXPECT_TRUE(wall.GetComponent<Collider>()->enabled());
    EXPECT_EQ(wall.GetComponent<HitTarget>()->currentHealth(), 100);
    EXPECT_TRUE(wall.transform().Find("Model")->entity().activeSelf());
    EXPECT_EQ(player->currentVehicle, 2);

    // The same body tagged as the craft's collider costs the runner its level.
    probe.transform().SetPosition({20, 0, 40});
    // The probe leaves the wall before it gets the tag, so its return is a new contact and not the
    // continuation of the old one.
    Advance(0.1f);
    probe.SetTag("Player");
    probe.transform().SetPosition({20, 0, 50});
    Advance(0.1f);
    EXPECT_FALSE(wall.GetComponent<Collider>()->enabled());
    EXPECT_EQ(player->currentVehicle, 1);
}

TEST_F(CourseRunTest, APassedDoorRaisesItsLevelByOneAndSinksTheRestOfItsGroup) {
    struct Row {
        const char* group;
        int through;
        bool vibration;
        int drone;
        int weapon;
    };
    // Both levels start at 1, so the last two numbers show which one the door raised: door 0 of
    // the mixed pair makes drone 2, its door 1 makes weapon 2. In the weapon groups either door
    // raises the weapon.
    for (const Row& row : {Row{"mixed-pair", 0, true, 2, 1}, Row{"mixed-pair", 1, false, 1, 2},
                           Row{"weapon-pair", 0, true, 1, 2}, Row{"weapon-pair", 1, true, 1, 2},
                           Row{"weapon-triple", 2, false, 1, 2}}) {
        SCOPED_TRACE(std::string(row.group) + " through door " + std::to_string(row.through) +
                     (row.vibration ? ", vibration on" : ", vibration off"));
        Play(1, 1);
        DataManager::instance->SetVibration(row.vibration);
        Entity& group = DoorsAhead(row.group, row.through, 6);
        // A group without a container counts as 0 doors and stops at the assertion below, instead
        // of dereferencing null.
        const int doorCount = group.GetComponent<DoorContainer>() != nullptr
                                  ? static_cast<int>(group.GetComponent<DoorContainer>()->doors.size())
                                  : 0;
        ASSERT_GE(doorCount, 2);
        world->Step();
        PlayerController* passer = nullptr;
        // The listener writes to a local of this row, so the door must not be passed once the row
        // is over; the next Play() discards this world before it steps a new one.
        DoorOf(group, row.through).OnPlayerPass.AddListener([&](PlayerController& p) { passer = &p; });
        // A Ref turns false once its entity is destroyed, where a plain reference to the label
        // would dangle.
        Ref<Entity> label(&group.transform().Find("TextArea")->entity());
        std::vector<float> heights;
        for (int i = 0; i < doorCount; ++i) {
            heights.push_back(DoorOf(group, i).transform().position().y);
        }

        // Long enough for the craft to cover the 6 units, for the doors to finish moving and for
        // the label's 0.6 s to run out.
        Advance(1.8f);
        EXPECT_EQ(player->currentVehicle, row.drone);
        EXPECT_EQ(player->currentWeapon, row.weapon);
        EXPECT_EQ(passer, player);
        EXPECT_EQ(MediumPulses(), row.vibration ? 1 : 0);
        EXPECT_FALSE(label) << "the label area goes 0.6 s after the pass";
        for (int i = 0; i < doorCount; ++i) {
            SCOPED_TRACE("door " + std::to_string(i));
            Door& door = DoorOf(group, i);
            EXPECT_TRUE(door.disabled);
            EXPECT_FALSE(door.GetComponent<Collider>()->enabled());
            if (i == row.through) {
                // A door lying flat has its forward axis pointing straight down, hence y -1. Its
                // up axis may lean sideways by at most 15 degrees, which is an x of about 0.259.
                // The passed door keeps its size, while the others shrink to half width and sink
                // by 3.
                const Vector3 forward = door.transform().forward();
                EXPECT_NEAR(forward.y, -1.0f, 1e-3f) << "tipped over";
                EXPECT_LE(std::abs(door.transform().up().x), std::sin(15.0f * Mathf::Deg2Rad) + 1e-3f);
                EXPECT_EQ(door.transform().localScale(), Vector3::one);
            } else {
                EXPECT_NEAR(door.transform().position().y, heights[static_cast<size_t>(i)] - 3.0f, 1e-3f)
                    << "sunk";
                EXPECT_NEAR(door.transform().localScale().x, 0.5f, 1e-4f);
            }
        }

        // Neither the passed door nor a sunk one reacts again.
        for (int i = 0; i < doorCount; ++i) {
            // The colliders are off by now, so physics would report no contact; calling the
            // handler directly checks that it refuses a second pass by itself.
            DoorOf(group, i).OnTriggerContact(CraftCollider());
        }
        EXPECT_EQ(player->currentVehicle, row.drone);
        EXPECT_EQ(player->currentWeapon, row.weapon);
        EXPECT_EQ(MediumPulses(), row.vibration ? 1 : 0);
    }
}

TEST_F(CourseRunTest, ADoorPassedAfterTheFinishStillSinksItsGroupButChangesNoLevel) {
    Play(1, 1);
    Entity& marker = world->CreateEntity("Marker");
    marker.transform().SetPosition(Ahead(4));
    player->End(marker.transform());
    Advance(0.5f);
    ASSERT_EQ(player->state(), State::Approach);

    // Placed aside and started first: a door only hears contacts once it has started.
    Entity& group = Place("templates/mixed-pair", Ahead(30));
    world->Step();
    // Puts Door0 right on the craft's collider by taking off the door's own sideways offset. The
    // collider's position is used rather than the player root's, since it is the collider that the
    // door meets.
    group.transform().SetPosition(CraftCollider().transform().position() -
                                  Vector3(group.transform().Find("Door0")->localPosition().x, 0, 0));
    Advance(1.2f);

    EXPECT_TRUE(DoorOf(group, 0).disabled) << "the craft passed it";
    EXPECT_TRUE(DoorOf(group, 1).disabled) << "and the other one sank";
    EXPECT_NEAR(DoorOf(group, 1).transform().localScale().x, 0.5f, 1e-4f);
    EXPECT_EQ(group.transform().Find("TextArea"), nullptr);
    EXPECT_EQ(player->currentVehicle, 1);
    EXPECT_EQ(player->currentWeapon, 1);
}

TEST_F(CourseRunTest, TheFinishAndTheForceEndEachFireOnce) {
    Play(0, 0);
    Entity& finish = Place("templates/finish", Ahead(5));
    // The force end stands just past the end marker, before the first bonus wall.
    Transform& forceEnd = *finish.transform().Find("ForceEnd");
    // Moved before the first frame, so the force end starts in its new place. At 11 it is reached
    // only after the finish line, which lets the test see the approach before the end.
    forceEnd.SetLocalPosition({0, 0, 11});
    world->Step();

    Advance(1.0f);
    ASSERT_EQ(player->state(), State::Approach);
    EXPECT_EQ(EventsOf(Event::Type::Finish).size(), 1u);
    EXPECT_FALSE(finish.GetComponent<Collider>()->enabled());

    // Another touch of the finish line, as if the craft crossed it again: nothing.
    finish.GetComponent<End>()->OnTriggerContact(CraftCollider());
    // Still one event: the handler was called directly, past the disabled collider, so the finish
    // line itself has to remember that it has fired. The force end is checked the same way below.
    EXPECT_EQ(EventsOf(Event::Type::Finish).size(), 1u);
    EXPECT_EQ(player->state(), State::Approach);

    Advance(3.0f);
    ASSERT_EQ(player->state(), State::Finished);
    ASSERT_EQ(EventsOf(Event::Type::BonusEnd).size(), 1u);
    EXPECT_FALSE(EventsOf(Event::Type::BonusEnd)[0].pop) << "the force end does not pop the drone";
    EXPECT_FALSE(forceEnd.entity().GetComponent<Collider>()->enabled());

    forceEnd.entity().GetComponent<ForceEnd>()->OnTriggerContact(CraftCollider());
    EXPECT_EQ(EventsOf(Event::Type::BonusEnd).size(), 1u);
}

} // namespace
