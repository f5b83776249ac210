// The auto bot's lane choice on small hand-made courses: it dodges, takes the better door, looks
// past a door to what follows, and does not chase what it cannot reach.

#include "app/LanePlanner.h"

#include <gtest/gtest.h>

namespace {

LaneCraft Craft(float x = 0.0f) {
    LaneCraft craft;
    craft.x = x;
    craft.roadClamp = 3.0f;
    craft.speed = 10.0f;
    craft.swerveRate = 5.0f;
    return craft;
}

LaneItem Item(float distance, float xMin, float xMax, float value, int group = -1) {
    return LaneItem{distance, xMin, xMax, value, group};
}

} // namespace

TEST(BotLanePlannerTest, NothingAheadKeepsTheLine) {
    LanePlanner planner;
    EXPECT_FLOAT_EQ(planner.Plan(Craft(1.2f), {}), 1.2f);
    // Things behind the craft play no part.
    EXPECT_FLOAT_EQ(planner.Plan(Craft(1.2f), {Item(-2.0f, 0.0f, 3.0f, -10.0f)}), 1.2f);
}

TEST(BotLanePlannerTest, DodgesAnObstacleByTheShorterWay) {
    LanePlanner planner;
    // Covers -1..0.6 straight ahead: the right edge is nearer.
    float x = planner.Plan(Craft(0.0f), {Item(12.0f, -1.0f, 0.6f, -10.0f)});
    EXPECT_GT(x, 0.6f);
    EXPECT_LT(x, 0.8f);
    // Already clear of it: no move.
    EXPECT_FLOAT_EQ(planner.Plan(Craft(2.0f), {Item(12.0f, -1.0f, 0.6f, -10.0f)}), 2.0f);
}

TEST(BotLanePlannerTest, TakesTheBetterDoorOfAGroup) {
    LanePlanner planner;
    std::vector<LaneItem> doors = {Item(15.0f, -3.0f, -0.1f, 1.0f, 7), Item(15.0f, 0.1f, 3.0f, 2.0f, 7)};
    EXPECT_GT(planner.Plan(Craft(-1.0f), doors), 0.0f);
    doors[0].value = 3.0f;
    EXPECT_LT(planner.Plan(Craft(1.0f), doors), 0.0f);
    // Doors of one group that overlap pay once: the seam is worth no more than one door.
    std::vector<LaneItem> overlapping = {Item(15.0f, -2.0f, 0.5f, 1.0f, 7), Item(15.0f, -0.5f, 2.0f, 1.0f, 7),
                                         Item(15.0f, 1.5f, 3.0f, 1.5f)};
    EXPECT_GE(planner.Plan(Craft(0.0f), overlapping), 1.5f);
}

TEST(BotLanePlannerTest, LooksPastADoorToWhatFollowsIt) {
    LanePlanner planner;
    // The right door is worth a little more, but right behind it stands an obstacle across the
    // right side that there is no time to dodge after the door.
    std::vector<LaneItem> course = {Item(10.0f, -3.0f, -0.1f, 1.0f, 1), Item(10.0f, 0.1f, 3.0f, 1.1f, 1),
                                    Item(10.3f, -0.5f, 3.0f, -10.0f)};
    EXPECT_LT(planner.Plan(Craft(0.5f), course), -0.5f);
    // With room to dodge after the door, the better door wins.
    course[2].distance = 25.0f;
    EXPECT_GT(planner.Plan(Craft(0.5f), course), 0.0f);
}

TEST(BotLanePlannerTest, DoesNotChaseWhatItCannotReachAndMovesEarly) {
    LanePlanner planner;
    // A door just ahead on the far left cannot be reached in time; the obstacle after it can
    // still be dodged, and that is what counts. The dodge starts at once, not at the last moment.
    std::vector<LaneItem> course = {Item(3.0f, -3.0f, -2.5f, 5.0f), Item(20.0f, -3.0f, 0.4f, -10.0f)};
    EXPECT_GT(planner.Plan(Craft(0.0f), course), 0.4f);
    // Nothing can be dodged in less time than the finger takes to act.
    EXPECT_FLOAT_EQ(planner.Plan(Craft(0.0f), {Item(0.3f, -1.0f, 1.0f, -10.0f)}), 0.0f);
}

TEST(BotLanePlannerTest, ReachGrowsWithTimeAndStaysOnTheRoad) {
    float low = 0.0f;
    float high = 0.0f;
    LanePlanner::Reach(Craft(1.0f), 1.0f, 0.0f, low, high);
    EXPECT_FLOAT_EQ(low, 1.0f);
    EXPECT_FLOAT_EQ(high, 1.0f);
    LanePlanner::Reach(Craft(1.0f), 1.0f, 0.2f, low, high);
    EXPECT_LT(low, 1.0f);
    EXPECT_GT(high, 1.0f);
    float shortLow = low;
    LanePlanner::Reach(Craft(1.0f), 1.0f, 10.0f, low, high);
    EXPECT_LT(low, shortLow);
    EXPECT_GE(low, -3.0f);
    EXPECT_LE(high, 3.0f);
}
