/*
 * Spawns groups of doors from templates and checks what they show once set up: type, caption,
 * icon, frame and background colours, and the label of the whole group. A test calls Group, then
 * Settle, and reads the doors after that, because their set-up, random draws included, is done by
 * then. The static helpers look doors up by child name, so they depend on how the templates name
 * their children. The last test brings a plain body to a door and checks that the group does not
 * react.
 */
#include "game/Door.h"

#include "CourseFixture.h"
#include "core/Random.h"
#include "game/DoorContainer.h"
#include "platform/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "utils/MaterialUtils.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using StackType = BaseStack::StackType;
using TamberUtils::MaterialManagament::MaterialUtils;

class DoorTest : public CourseTest {
protected:
    Entity& Group(const std::string& name, Vector3 at = Vector3::zero) {
        return Spawn("templates/" + name, at);
    }

    // The lookups are dereferenced unchecked, so the group needs a direct child "Door<i>" that
    // carries a Door: 0 and 1 in a pair, up to 2 in a triple.
    static Door& DoorOf(Entity& group, int i) {
        return *group.transform().Find("Door" + std::to_string(i))->entity().GetComponent<Door>();
    }
    static std::string Caption(Door& door) {
        return door.transform().Find("Caption")->entity().GetComponent<TextLabel>()->text();
    }
    // A door without a sprite reads as "none", so a comparison fails with a readable name instead
    // of dereferencing null.
    static std::string IconName(Door& door) {
        const auto& sprite = door.iconR->sprite();
        return sprite ? sprite->name() : "none";
    }
    static std::string GroupLabel(Entity& group) {
        return group.transform().Find("TextArea/Label")->entity().GetComponent<TextLabel>()->text();
    }
    // `part` indexes changeColorObjs unchecked; the tests here use 0 and 1.
    static Color FrameColor(Door& door, int part) {
        MeshRenderer* renderer = door.changeColorObjs[static_cast<size_t>(part)].Get();
        return renderer->sharedMaterial()->color();
    }
};

TEST_F(DoorTest, DoorsAreColouredAndLabelledByTypeFromTheIconTable) {
    Entity& group = Group("mixed-pair");
    Settle();

    struct Row {
        int door;
        StackType type;
        const char* caption;
        const char* icon;
        const char* mainCode;
        const char* backCode;
    };
    for (const Row& row : {Row{0, StackType::Drone, "Drone", "sprites/icon-drone", "0E4ECF", "83B7EC"},
                           Row{1, StackType::Weapon, "Weapon", "sprites/icon-weapon", "CF9E0E", "ECD783"}}) {
        SCOPED_TRACE(row.door);
        Door& door = DoorOf(group, row.door);
        EXPECT_EQ(door.doorType, row.type);
        EXPECT_EQ(Caption(door), row.caption);
        EXPECT_EQ(IconName(door), row.icon);
        // The background takes the second colour code at half opacity, while the frame parts take
        // the first one as it stands.
        EXPECT_EQ(door.backG->color(), MaterialUtils::GetColor(row.backCode).WithAlpha(0.5f));
        for (int part = 0; part < 2; ++part) {
            EXPECT_EQ(FrameColor(door, part), MaterialUtils::GetColor(row.mainCode));
        }
        EXPECT_FALSE(door.disabled);
    }
    EXPECT_EQ(GroupLabel(group), "Upgrade") << "one weapon door is no weapon choice";

    // Loaded after the doors were coloured: had a door tinted the loaded material itself, its
    // colour would show here in place of white.
    auto shared = world.content().Load<Material>("materials/frame");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->color(), Color::white) << "frames are tinted on their own copies";
}

// Predicts the group's random choices by making the same draws from the same seed beforehand, then
// compares the doors with the prediction. The number, order and ranges of the draws are therefore
// part of what is tested: one more draw in the set-up, or two swapped, breaks it.
TEST_F(DoorTest, WeaponChoiceDrawsTheIconDoorThenTwoDifferentNames) {
    const std::vector<std::string> names(DoorContainer::WEAPON_NAMES.begin(),
                                         DoorContainer::WEAPON_NAMES.end());
    // A caption that is not in the list gives names.size(), which cannot pass for the index of a
    // name.
    auto nameIndex = [&](const std::string& caption) {
        return static_cast<int>(std::find(names.begin(), names.end(), caption) - names.begin());
    };

    for (int doorCount : {2, 3}) {
        SCOPED_TRACE(std::to_string(doorCount) + " weapon doors");
        std::set<int> iconDoors;
        std::set<int> steps;
        // The two checks after this loop need many seeds: they pass only if the draws reach every
        // door and every step from 1 to 3 at least once.
        for (uint32_t seed = 1; seed <= 24; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            // Groups from earlier seeds are not removed, so each new one stands 10 units further
            // along z.
            Entity& group = Group(doorCount == 2 ? "weapon-pair" : "weapon-triple",
                                  {0, 0, 10.0f * static_cast<float>(seed)});
            Random::InitState(seed);
            // Read ahead in the order the group draws: icon door, first name, step to the second
            // name. The upper bound is exclusive, so the step is 1, 2 or 3; it can't come back to
            // the first name among five.
            const int a = Random::Range(0, doorCount);
            const int b = Random::Range(0, 5);
            const int c = Random::Range(1, 4);
            // Winds the generator back so that Settle draws the same three values. Nothing that
            // draws may come between this and Settle.
            Random::InitState(seed);
            Settle();

            EXPECT_EQ(GroupLabel(group), "Weapon");
            const int first = nameIndex(Caption(DoorOf(group, 0)));
            const int second = nameIndex(Caption(DoorOf(group, 1)));
            ASSERT_LT(first, 5) << Caption(DoorOf(group, 0));
            ASSERT_LT(second, 5) << Caption(DoorOf(group, 1));
            EXPECT_NE(first, second);
            EXPECT_EQ(first, b) << "the first name is the second draw";
            // With b = 4 and c = 3 the second index is 7 % 5 = 2, so the step wraps past the end
            // of the list.
            EXPECT_EQ(second, (b + c) % 5) << "the second name steps on by the third draw";
            // Adding 5 keeps the difference from going negative after a wrap: from 4 to 2 it is (2
            // - 4 + 5) % 5 = 3, the step that was drawn.
            steps.insert((second - first + 5) % 5);
            if (doorCount == 3) {
                EXPECT_EQ(Caption(DoorOf(group, 2)), "Weapon") << "later doors keep the table's caption";
            }

            int others = 0;
            for (int i = 0; i < doorCount; ++i) {
                if (IconName(DoorOf(group, i)) == "sprites/icon-other") {
                    ++others;
                    iconDoors.insert(i);
                    EXPECT_EQ(i, a) << "the icon door is the first draw";
                } else {
                    EXPECT_EQ(IconName(DoorOf(group, i)), "sprites/icon-weapon");
                }
            }
            EXPECT_EQ(others, 1);
        }
        EXPECT_EQ(static_cast<int>(iconDoors.size()), doorCount) << "the other icon can land on any door";
        EXPECT_EQ(steps, (std::set<int>{1, 2, 3}));
    }
}

TEST_F(DoorTest, TypeMissingFromTheIconTableIsReportedAndKeepsItsCaption) {
    // Made before the group, so it is in place for whatever spawning and settling report.
    LogCapture log;
    Entity& group = Group("missing-weapon-icon");
    Settle();
    EXPECT_TRUE(log.Contains("no entry for door type Weapon"));
    Door& weapon = DoorOf(group, 1);
    EXPECT_EQ(weapon.doorType, StackType::Weapon);
    EXPECT_EQ(Caption(weapon), "unset");
    EXPECT_EQ(FrameColor(weapon, 0), MaterialUtils::GetColor("CF9E0E")) << "still coloured by its type";
    // The other door still gets its caption, so one missing entry does not stop the rest of the
    // group.
    EXPECT_EQ(Caption(DoorOf(group, 0)), "Drone");
}

// A body that reaches a door trigger without a runner anywhere above it (stray debris, a
// mis-layered object) must not use the door up: the group stays as it was, ready for the craft.
TEST_F(DoorTest, ColliderWithoutARunnerLeavesTheDoorActive) {
    Entity& group = Group("mixed-pair", {0, 0, 5});
    Entity& debris = world.CreateEntity("Debris");
    // Kinematic, so gravity does not pull it away and it stays where the test puts it.
    debris.AddComponent<Rigidbody>().isKinematic = true;
    debris.AddComponent<BoxCollider>();
    Settle();
    int passes = 0;
    Door& door = DoorOf(group, 0);
    door.OnPass.AddListener([&] { ++passes; });

    debris.transform().SetPosition(door.transform().position());
    StepPhysics();
    // A whole second, so that any shrinking, turning or sinking set off by the contact would have
    // shown in the checks below.
    Advance(1.0f);

    EXPECT_EQ(passes, 0);
    // Both doors are checked, as a pass through one would also concern its neighbour.
    for (int i = 0; i < 2; ++i) {
        Door& d = DoorOf(group, i);
        EXPECT_FALSE(d.disabled);
        EXPECT_TRUE(d.GetComponent<Collider>()->enabled());
        EXPECT_EQ(d.transform().localScale(), Vector3::one);
        EXPECT_EQ(d.transform().localRotation(), Quaternion::identity);
    }
    EXPECT_EQ(DoorOf(group, 1).transform().position().y, 0.0f) << "nothing sank";
    EXPECT_NE(group.transform().Find("TextArea"), nullptr);
}

} // namespace
