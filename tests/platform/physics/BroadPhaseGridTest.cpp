// Which cells a coordinate falls in: floored towards minus infinity, clamped to the grid's limit
// either side, so a collider flung far away or given a NaN still lands in a valid cell.

#include "platform/physics/BroadPhaseGrid.h"

#include <gtest/gtest.h>
#include <limits>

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

} // namespace
