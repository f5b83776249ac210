/*
 * Loads door icon tables through a World's content and checks what a lookup by stack type answers:
 * the first entry of that type, its icon, or null when the table holds no such entry.
 */
#include "game/DoorIconScriptable.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

namespace {

using StackType = BaseStack::StackType;

struct CourseContentTest : ::testing::Test {
    World world{Options()};

    static WorldOptions Options() {
        WorldOptions options;
        options.contentRoot = DRONERUN_SOURCE_DIR "/tests/game/course-content";
        options.seed = 11u;
        return options;
    }
};

TEST_F(CourseContentTest, IconTableGivesTheFirstEntryOfEachType) {
    auto icons = world.content().Load<DoorIconScriptable>("data/door-icons");
    ASSERT_TRUE(icons);
    const DoorIconScriptable::IconHolder* drone = icons->GetHolder(StackType::Drone);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->typeName, "Drone");
    ASSERT_TRUE(drone->icon);
    EXPECT_EQ(drone->icon->name(), "sprites/icon-drone");
    EXPECT_EQ(icons->GetIcon(StackType::Drone), drone->icon);
    ASSERT_NE(icons->GetHolder(StackType::Weapon), nullptr);
    EXPECT_EQ(icons->GetHolder(StackType::Weapon)->typeName, "Weapon");

    // This table has no weapon entry, so both lookups answer null instead of falling back to
    // another type's icon; a caller has to check the result before it dereferences it.
    auto droneOnly = world.content().Load<DoorIconScriptable>("data/drone-icons-only");
    ASSERT_TRUE(droneOnly);
    EXPECT_EQ(droneOnly->GetHolder(StackType::Weapon), nullptr);
    EXPECT_EQ(droneOnly->GetIcon(StackType::Weapon), nullptr);
}

} // namespace
