// Which cells a coordinate falls in: floored towards minus infinity, clamped to the grid's limit
// either side, so a collider flung far away or given a NaN still lands in a valid cell. And a
// search by tag finds exactly the entries a plain walk filtered by tag would, however items of
// many tags come and go in crowded cells, and an item's own cells read through the lists named
// when it went in.

#include "platform/physics/BroadPhaseGrid.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(BroadPhaseGrid, CellOfFloorsAndClamps) {
    const BroadPhaseGrid grid(4.0f);
    constexpr int32_t LIMIT = BroadPhaseGrid::CELL_LIMIT;
    constexpr float INF = std::numeric_limits<float>::infinity();
    struct Case {
        float coordinate;
        int32_t cell;
    };
    const Case cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {3.99f, 0},
        {4.0f, 1},
        {-0.01f, -1},
        {-4.0f, -1},
        {-4.01f, -2},
        {4.0f * LIMIT, LIMIT},
        {1e30f, LIMIT},
        {-1e30f, -LIMIT},
        {INF, LIMIT},
        {-INF, -LIMIT},
        {std::numeric_limits<float>::quiet_NaN(), -LIMIT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid.CellOf(c.coordinate), c.cell) << "coordinate " << c.coordinate;
    }
}

TEST(BroadPhaseGrid, RangeOfCoversTheBoundsAndNeverTurnsInsideOut) {
    const BroadPhaseGrid grid(4.0f);
    const CellRange r = grid.RangeOf(Bounds{{-0.5f, 3.0f, 7.9f}, {0.5f, 4.0f, 8.1f}});
    EXPECT_EQ((CellRange{{-1, 0, 1}, {0, 1, 2}}), r);
    // Bounds with a NaN corner still give a range of at least one cell on each axis.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CellRange n = grid.RangeOf(Bounds{{0.0f, 0.0f, 0.0f}, {nan, 1.0f, 1.0f}});
    EXPECT_EQ(n.lo[0], 0);
    EXPECT_EQ(n.hi[0], 0);
    EXPECT_EQ(n.count(), 1);
}

TEST(BroadPhaseGrid, RangeOfMatchesTheCellOfEachCornerOnEveryAxis) {
    const BroadPhaseGrid grid(4.0f);
    constexpr float INF = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = {0.0f,
                              -0.0f,
                              4.0f,
                              -4.0f,
                              3.9999998f,
                              -1e-30f,
                              1e30f,
                              -1e30f,
                              INF,
                              -INF,
                              nan,
                              4.0f * BroadPhaseGrid::CELL_LIMIT,
                              -4.0f * BroadPhaseGrid::CELL_LIMIT};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-100.0f, 100.0f);
    auto pick = [&] { return random() % 3 == 0 ? specials[random() % std::size(specials)] : spread(random); };
    for (int i = 0; i < 2000; ++i) {
        // Corners in any order, inside-out ones included.
        const Bounds b{{pick(), pick(), pick()}, {pick(), pick(), pick()}};
        const CellRange r = grid.RangeOf(b);
        const float lows[3] = {b.min.x, b.min.y, b.min.z};
        const float highs[3] = {b.max.x, b.max.y, b.max.z};
        for (int k = 0; k < 3; ++k) {
            const int32_t lo = grid.CellOf(lows[k]);
            ASSERT_EQ(r.lo[k], lo) << "axis " << k << " of case " << i;
            ASSERT_EQ(r.hi[k], std::max(lo, grid.CellOf(highs[k]))) << "axis " << k << " of case " << i;
        }
    }
}

TEST(BroadPhaseGrid, ASearchByTagFindsWhatAFilteredWalkFinds) {
    BroadPhaseGrid grid(4.0f);
    std::mt19937 random(5);
    struct Item {
        uint32_t tag;
        CellRange cells;
        uint32_t lists[8] = {};
        bool in = false;
    };
    // Tags as the physics gives them: one bit per layer, and 0 for a layer outside the mask.
    const uint32_t tags[] = {0u, 1u, 1u << 3, 1u << 13, 1u << 15, 1u << 31};
    std::vector<Item> items(150);
    auto range = [&] {
        CellRange r;
        for (int k = 0; k < 3; ++k) {
            r.lo[k] = static_cast<int32_t>(random() % 2);
            r.hi[k] = r.lo[k] + static_cast<int32_t>(random() % 2);
        }
        return r;
    };
    const CellRange everywhere{{0, 0, 0}, {2, 2, 2}};
    // Mostly inserts at first, so cells grow crowded with long runs of one tag.
    for (int round = 0; round < 600; ++round) {
        Item& item = items[random() % items.size()];
        const uint32_t index = static_cast<uint32_t>(&item - items.data());
        if (item.in) {
            // By the cells' look-ups or by the lists Insert named (all of them or some).
            if (round % 3 == 0) {
                grid.Remove(index, item.cells);
            } else {
                grid.Remove(index, item.cells, item.lists, round % 3 == 1 ? std::size(item.lists) : 2);
            }
            item.in = false;
        } else {
            item.tag = round < 300 ? tags[1 + random() % 2] : tags[random() % std::size(tags)];
            item.cells = range();
            grid.Insert(index, item.tag, item.cells, item.lists, std::size(item.lists));
            item.in = true;
        }
        for (uint32_t wanted : {0u, 1u, 1u << 3, (1u << 13) | (1u << 15), 1u << 31, ~0u, ~0u ^ 1u}) {
            std::vector<uint32_t> walked;
            grid.ForEachIn(everywhere, [&](const GridEntry& e) {
                if ((e.tag & wanted) != 0) {
                    walked.push_back(e.item);
                }
            });
            std::vector<uint32_t> searched;
            grid.ForEachTaggedIn(everywhere, wanted, [&](const GridEntry& e) {
                EXPECT_NE(e.tag & wanted, 0u);
                searched.push_back(e.item);
            });
            std::sort(walked.begin(), walked.end());
            std::sort(searched.begin(), searched.end());
            ASSERT_EQ(walked, searched) << "round " << round << ", tags " << wanted;
        }
        // Every cell holds exactly the items in whose range it lies, and only such cells exist.
        size_t covered = 0;
        for (int32_t z = 0; z <= 2; ++z) {
            for (int32_t y = 0; y <= 2; ++y) {
                for (int32_t x = 0; x <= 2; ++x) {
                    std::vector<uint32_t> expected;
                    for (const Item& other : items) {
                        const CellRange& r = other.cells;
                        if (other.in && r.lo[0] <= x && x <= r.hi[0] && r.lo[1] <= y && y <= r.hi[1] &&
                            r.lo[2] <= z && z <= r.hi[2]) {
                            expected.push_back(static_cast<uint32_t>(&other - items.data()));
                        }
                    }
                    std::vector<uint32_t> held;
                    if (const std::vector<GridEntry>* cell = grid.Cell(x, y, z)) {
                        for (const GridEntry& e : *cell) {
                            held.push_back(e.item);
                        }
                    }
                    std::sort(held.begin(), held.end());
                    ASSERT_EQ(held, expected) << "round " << round << ", cell " << x << y << z;
                    covered += expected.empty() ? 0 : 1;
                }
            }
        }
        ASSERT_EQ(grid.occupiedCells(), covered) << "round " << round;
        // An item's own cells read through the lists named when it went in, which must still be
        // those cells' lists whatever came and went since.
        for (const Item& other : items) {
            if (!other.in) {
                continue;
            }
            std::vector<uint32_t> looked;
            grid.ForEachTaggedIn(other.cells, ~0u, [&](const GridEntry& e) { looked.push_back(e.item); });
            std::vector<uint32_t> listed;
            grid.ForEachTaggedInLists(other.lists, static_cast<size_t>(other.cells.count()), ~0u,
                                      [&](const GridEntry& e) { listed.push_back(e.item); });
            std::sort(looked.begin(), looked.end());
            std::sort(listed.begin(), listed.end());
            ASSERT_EQ(looked, listed) << "round " << round;
        }
    }
    // Every item still in is found once per cell it covers, under its own tag.
    for (uint32_t i = 0; i < items.size(); ++i) {
        if (!items[i].in || items[i].tag == 0) {
            continue;
        }
        int64_t seen = 0;
        grid.ForEachTaggedIn(everywhere, items[i].tag,
                             [&](const GridEntry& e) { seen += e.item == i ? 1 : 0; });
        EXPECT_EQ(seen, items[i].cells.count());
    }
}

} // namespace
