/*
 * Turns recent frame times into coloured rectangles and one line of text on a frame's screen
 * layer. The layout is worked out anew from the screen size on each call, and nothing is kept
 * between calls.
 */
#include "app/frame/FrameTimeGraph.h"

#include "app/frame/FrameStats.h"
#include "app/frame/SceneCollector.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr Color PANEL{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color FITS{0.35f, 0.85f, 0.4f, 0.9f};
constexpr Color SLOW{0.95f, 0.3f, 0.25f, 0.95f};
constexpr Color BUDGET_LINE{1.0f, 1.0f, 1.0f, 0.45f};
constexpr double FAST_BUDGET_MS = 1000.0 / 120.0;

} // namespace

void FrameTimeGraph::Add(SceneCollector& collector, RenderFrame& frame, const FrameStats& stats) {
    const Vector2 size = frame.screenSize;
    const Vector2 min{size.x * 0.02f, size.y * 0.02f};
    const Vector2 max{size.x * 0.50f, size.y * 0.12f};
    const float height = max.y - min.y;
    // Maps a time to a height above the panel's bottom edge, cutting longer times off at SCALE_MS.
    // 16.7 ms is half of 33.4, so the 60 Hz line sits midway.
    auto y = [&](double ms) {
        return min.y + height * static_cast<float>(std::min(ms, SCALE_MS) / SCALE_MS);
    };

    collector.AddScreenRect(frame, min, max, PANEL);
    const std::vector<double> recent = stats.Recent();
    // Sized for a full set of frames: 120 of 240 fill the left half instead of stretching.
    const float barWidth = (max.x - min.x) / static_cast<float>(FrameStats::RECENT_FRAMES);
    double longest = 0.0;
    for (size_t i = 0; i < recent.size(); ++i) {
        const float x = min.x + barWidth * static_cast<float>(i);
        const double ms = recent[i];
        // Uses the uncapped time, so the text can report a spike that its bar cuts off.
        longest = std::max(longest, ms);
        collector.AddScreenRect(frame, {x, min.y}, {x + barWidth, y(ms)},
                                ms > FrameStats::SLOW_FRAME_MS ? SLOW : FITS);
    }
    // At least one unit thick, since a height of 480 would give only 0.72.
    const float line = std::max(1.0f, size.y * 0.0015f);
    for (double budget : {FAST_BUDGET_MS, FrameStats::SLOW_FRAME_MS}) {
        collector.AddScreenRect(frame, {min.x, y(budget)}, {max.x, y(budget) + line}, BUDGET_LINE);
    }

    std::vector<double> sorted = recent;
    std::sort(sorted.begin(), sorted.end());
    // An even count takes the lower middle value: four times give index 1.
    const double median = sorted.empty() ? 0.0 : sorted[(sorted.size() - 1) / 2];
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms  max %.1f", median, longest);
    const float textHeight = size.y * 0.025f;
    collector.AddScreenText(frame, text, textHeight, {min.x, max.y}, {max.x, max.y + textHeight * 1.3f},
                            TextAlignment::MiddleLeft, Color::white);
}
