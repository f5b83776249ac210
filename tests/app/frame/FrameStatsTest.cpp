// Frame-time statistics and their on-screen graph: the summary's percentiles by nearest rank
// and its count of slow frames, the window of recent frames as it wraps, and the graph's bars
// (coloured by the budget, held inside the panel however long a frame took).

#include "app/frame/FrameStats.h"

#include "app/frame/FrameTimeGraph.h"
#include "app/frame/GlyphAtlas.h"
#include "app/frame/SceneCollector.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

TEST(FrameStatsTest, TheSummaryTakesPercentilesByNearestRankAndCountsSlowFrames) {
    struct Case {
        const char* what;
        std::vector<double> ms;
        FrameStats::Summary expected;
    };
    std::vector<double> hundred;
    // Filled from 100 down to 1, so percentiles read in arrival order would come out wrong.
    for (int i = 100; i >= 1; --i) {
        hundred.push_back(i);
    }
    // The expected fields are frames, p50, p95, p99, max and slow. Nearest rank takes the value at
    // place ceil(p * n) of the sorted times, with no interpolation: of three frames, p50 is place
    // ceil(1.5) = 2 and p95 is place ceil(2.85) = 3. Of 1 to 100 ms, 17 to 100 are over the 16.7
    // ms budget, which makes 84 slow frames.
    const Case cases[] = {
        {"no frame", {}, {0, 0.0, 0.0, 0.0, 0.0, 0}},
        {"one frame", {20.0}, {1, 20.0, 20.0, 20.0, 20.0, 1}},
        {"1 to 100 ms in any order", hundred, {100, 50.0, 95.0, 99.0, 100.0, 84}},
        {"exactly on the budget is not slow", {16.7, 16.7, 16.8}, {3, 16.7, 16.8, 16.8, 16.8, 1}},
        {"what is no time is left out",
         {5.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()},
         {1, 5.0, 5.0, 5.0, 5.0, 0}},
    };
    for (const Case& c : cases) {
        FrameStats stats;
        for (double ms : c.ms) {
            stats.Add(ms);
        }
        const FrameStats::Summary s = stats.Summarise();
        EXPECT_EQ(s.frames, c.expected.frames) << c.what;
        EXPECT_NEAR(s.p50, c.expected.p50, 1e-4) << c.what;
        EXPECT_NEAR(s.p95, c.expected.p95, 1e-4) << c.what;
        EXPECT_NEAR(s.p99, c.expected.p99, 1e-4) << c.what;
        EXPECT_NEAR(s.max, c.expected.max, 1e-4) << c.what;
        EXPECT_EQ(s.slow, c.expected.slow) << c.what;
    }
}

TEST(FrameStatsTest, PrintsTheSummaryOnOneLine) {
    FrameStats stats;
    for (double ms : {10.0, 12.0, 40.0}) {
        stats.Add(ms);
    }
    std::ostringstream out;
    stats.Print(out);
    // With three frames p95 and p99 both land on the third, 40 ms. Only that one is over the
    // budget, as 12 ms is within it.
    EXPECT_EQ(out.str(), "frames 3: p50 12.0 ms, p95 40.0 ms, p99 40.0 ms, max 40.0 ms, 1 over 16.7 ms\n");
}

TEST(FrameStatsTest, RecentKeepsTheLatestFramesOldestFirst) {
    FrameStats stats;
    for (int i = 0; i < 10; ++i) {
        stats.Add(i);
    }
    std::vector<double> recent = stats.Recent();
    // Before the window is full it holds just the frames added, with no padding.
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), 0.0);
    EXPECT_EQ(recent.back(), 9.0);

    // Two full windows and 7 more, so the stream ends partway through a window and the oldest kept
    // frame is not simply the first of a block.
    const size_t total = FrameStats::RECENT_FRAMES * 2 + 7;
    // Carries on from the ten frames above, so each frame's value is also its index in the whole
    // stream.
    for (size_t i = 10; i < total; ++i) {
        stats.Add(static_cast<double>(i));
    }
    recent = stats.Recent();
    ASSERT_EQ(recent.size(), FrameStats::RECENT_FRAMES);
    for (size_t i = 0; i < recent.size(); ++i) {
        // The oldest kept value is total - RECENT_FRAMES, which is RECENT_FRAMES + 7; each later
        // place is one higher.
        ASSERT_EQ(recent[i], static_cast<double>(total - FrameStats::RECENT_FRAMES + i)) << "at " << i;
    }
    // The count covers every frame added, not just those still in the window.
    EXPECT_EQ(stats.frames(), total);
}

TEST(FrameTimeGraphTest, BarsAreColouredByTheBudgetAndStayInsideThePanel) {
    GlyphAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(GlyphAtlas::DefaultFontPath(), error)) << error;
    SceneCollector collector(atlas);
    RenderFrame frame;
    frame.screenSize = {1080.0f, 1920.0f};
    FrameStats stats;
    // A quick frame, a slow one, and one far beyond the graph's scale.
    for (double ms : {5.0, 25.0, 500.0}) {
        stats.Add(ms);
    }
    FrameTimeGraph::Add(collector, frame, stats);
    ASSERT_FALSE(frame.screen.vertices.empty());

    // The panel is the first rectangle; every bar and line lies within it.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    // A rectangle is two triangles, six vertices. Their extremes give the panel's bounds, so the
    // panel has to be the first thing drawn on the screen layer.
    for (int i = 0; i < 6; ++i) {
        const FreeVertex& v = frame.screen.vertices[i];
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        bottom = std::min(bottom, v.y);
        top = std::max(top, v.y);
    }
    int green = 0;
    int red = 0;
    // Starts at the panel's floor, so it stays there if no red vertex is found and the last check
    // fails.
    float tallestRed = bottom;
    for (const FreeVertex& v : frame.screen.vertices) {
        if (v.mode != 0.0f) {
            continue; // the text above the panel
        }
        EXPECT_GE(v.x, left - 0.01f);
        EXPECT_LE(v.x, right + 0.01f);
        EXPECT_GE(v.y, bottom - 0.01f);
        EXPECT_LE(v.y, top + 2.0f) << "a bar runs out of the panel";
        // Bars are told apart by colour alone; vertices that match neither test, such as the
        // panel's own, are checked for bounds but not counted.
        if (v.g > 0.8f && v.r < 0.5f) {
            ++green;
        } else if (v.r > 0.9f && v.g < 0.4f) {
            ++red;
            tallestRed = std::max(tallestRed, v.y);
        }
    }
    EXPECT_EQ(green, 6) << "one bar fits 60 Hz";
    // The 25 ms and 500 ms bars, at six vertices each.
    EXPECT_EQ(red, 12) << "two bars do not";
    // The 500 ms bar is cut to the panel's height and not drawn to scale.
    EXPECT_NEAR(tallestRed, top, 0.01f) << "the longest frame fills the panel's height";
}
