// The auto bot's lane choice on small hand-made courses: it dodges, takes the better door, looks
// past a door to what follows, and does not chase what it cannot reach; and on random courses,
// against a search that tries every pair of offsets.

#include "app/headless/LanePlanner.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>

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

namespace {

// The planner's model searched the slow way: every pair of offsets between two slices. Returns,
// for each offset bin of the first slice, the best score of a run that passes it there (minus
// infinity where none can).
std::vector<float> BestRunThroughEachFirstBin(const LaneCraft& craft, std::vector<LaneItem> items) {
    const float step = LanePlanner::STEP;
    const float clamp = craft.roadClamp;
    const int half = static_cast<int>(std::floor(clamp / step + 1e-4f));
    const int bins = 2 * half + 1;
    auto offset = [&](int bin) { return std::clamp(static_cast<float>(bin - half) * step, -clamp, clamp); };
    std::erase_if(items, [](const LaneItem& item) { return item.distance < 0.0f || item.value == 0.0f; });
    std::stable_sort(items.begin(), items.end(),
                     [](const LaneItem& a, const LaneItem& b) { return a.distance < b.distance; });
    std::vector<std::vector<LaneItem>> slices;
    std::vector<float> at;
    for (const LaneItem& item : items) {
        if (at.empty() || item.distance - at.back() > LanePlanner::SLICE_GAP) {
            at.push_back(item.distance);
            slices.emplace_back();
        }
        slices.back().push_back(item);
    }
    if (slices.empty()) {
        return {};
    }
    auto value = [](const std::vector<LaneItem>& slice, float x) {
        float total = 0.0f;
        std::map<int, float> groups;
        for (const LaneItem& item : slice) {
            if (x < item.xMin || x > item.xMax) {
                continue;
            }
            if (item.group < 0) {
                total += item.value;
            } else if (auto [it, fresh] = groups.try_emplace(item.group, item.value); !fresh) {
                it->second = std::max(it->second, item.value);
            }
        }
        for (const auto& [group, best] : groups) {
            total += best;
        }
        return total;
    };
    // Which bins a bin reaches in `seconds`: the planner's grid rounding of the steering's reach.
    auto reach = [&](int from, float seconds, int& low, int& high) {
        float lowX = 0.0f;
        float highX = 0.0f;
        LanePlanner::Reach(craft, offset(from), seconds, lowX, highX);
        low = std::min(from, std::max(0, static_cast<int>(std::ceil(lowX / step - 1e-4f)) + half));
        high = std::max(from, std::min(bins - 1, static_cast<int>(std::floor(highX / step + 1e-4f)) + half));
    };
    const float none = -std::numeric_limits<float>::infinity();
    const float speed = craft.speed;
    // to[k][i]: the best score from slice k on for a run that passes slice k at bin i.
    std::vector<float> to(static_cast<size_t>(bins), 0.0f);
    for (size_t k = slices.size(); k-- > 1;) {
        std::vector<float> here(static_cast<size_t>(bins), none);
        for (int j = 0; j < bins; ++j) {
            int low = 0;
            int high = 0;
            reach(j, (at[k] - at[k - 1]) / speed, low, high);
            for (int i = low; i <= high; ++i) {
                const float score = to[static_cast<size_t>(i)] + value(slices[k], offset(i)) -
                                    LanePlanner::MoveCost(at[k], offset(i) - offset(j));
                here[static_cast<size_t>(j)] = std::max(here[static_cast<size_t>(j)], score);
            }
        }
        to = here;
    }
    const float x0 = craft.x;
    float lowX = 0.0f;
    float highX = 0.0f;
    LanePlanner::Reach(craft, x0, at.front() / speed, lowX, highX);
    const int nearest = std::clamp(static_cast<int>(std::lround(x0 / step)) + half, 0, bins - 1);
    std::vector<float> first(static_cast<size_t>(bins), none);
    for (int i = 0; i < bins; ++i) {
        if ((offset(i) >= lowX && offset(i) <= highX) || i == nearest) {
            first[static_cast<size_t>(i)] = to[static_cast<size_t>(i)] + value(slices.front(), offset(i)) -
                                            LanePlanner::MoveCost(at.front(), offset(i) - x0);
        }
    }
    return first;
}

} // namespace

TEST(BotLanePlannerTest, ItsChoiceStartsTheBestRunOfAllTried) {
    // Random courses of doors (some in groups), obstacles and margins, some at one distance; one
    // planner plans them all, so what it keeps from one plan must not leak into the next.
    std::mt19937 rng(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const float values[] = {-100.0f, -4.0f, -2.5f, -0.4f, 0.3f, 0.6f, 2.0f, 2.5f, 3.5f};
    LanePlanner planner;
    for (int run = 0; run < 300; ++run) {
        LaneCraft craft = Craft(uniform(-3.0f, 3.0f));
        craft.speed = uniform(6.0f, 20.0f);
        craft.swerveRate = uniform(2.0f, 8.0f);
        std::vector<LaneItem> items;
        const int count = 1 + static_cast<int>(rng() % 20);
        for (int i = 0; i < count; ++i) {
            const float distance = !items.empty() && rng() % 3 == 0
                                       ? items[rng() % items.size()].distance
                                       : uniform(-2.0f, LanePlanner::STEP * 360.0f);
            const float middle = uniform(-3.5f, 3.5f);
            const float width = uniform(0.0f, 2.5f);
            const int group = rng() % 3 == 0 ? static_cast<int>(rng() % 3) : -1;
            items.push_back(Item(distance, middle - width, middle + width, values[rng() % 9], group));
        }
        const float chosen = planner.Plan(craft, items);
        EXPECT_EQ(chosen, LanePlanner().Plan(craft, items)) << "run " << run;
        std::vector<float> best = BestRunThroughEachFirstBin(craft, items);
        if (best.empty()) {
            continue; // all behind: nothing to choose
        }
        const int bin =
            static_cast<int>(std::lround(chosen / LanePlanner::STEP)) + static_cast<int>(best.size() / 2);
        ASSERT_GE(bin, 0);
        ASSERT_LT(bin, static_cast<int>(best.size()));
        // Ties are settled within a hair per slice, so the choice may trail the best by that much.
        EXPECT_GE(best[static_cast<size_t>(bin)], *std::max_element(best.begin(), best.end()) - 1e-3f)
            << "run " << run;
    }
}

TEST(BotLanePlannerTest, OnePlannerFollowsTheRoadWidthFromPlanToPlan) {
    // The grid across the road is kept between plans: a road that narrows, widens a little (same
    // grid, edges further out) or shrinks to nothing must plan as a fresh planner does.
    std::mt19937 rng(5);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const float widths[] = {3.0f, 3.0999f, 1.55f, 3.0f, 0.0f, 3.2f, 3.0999f, 2.0f};
    LanePlanner planner;
    for (int run = 0; run < 200; ++run) {
        std::vector<LaneItem> items;
        for (int i = 0; i < 12; ++i) {
            const float middle = uniform(-3.5f, 3.5f);
            const float width = uniform(0.0f, 1.5f);
            items.push_back(Item(uniform(0.0f, 30.0f), middle - width, middle + width,
                                 rng() % 2 == 0 ? -100.0f : uniform(0.5f, 3.0f), rng() % 4 == 0 ? 0 : -1));
        }
        for (float width : widths) {
            LaneCraft craft = Craft(uniform(-2.0f, 2.0f));
            craft.roadClamp = width;
            craft.swerveRate = uniform(1.0f, 4.0f);
            EXPECT_EQ(planner.Plan(craft, items), LanePlanner().Plan(craft, items))
                << "run " << run << ", road half width " << width;
        }
    }
}
