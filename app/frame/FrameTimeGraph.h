#pragma once
// The on-screen graph of recent frame times (F3 in the game's window): a dark panel in the
// bottom left corner of the screen (away from the coin counter and the buttons) with a bar for
// each of the latest frames, oldest on the left, green while a frame fits 60 Hz and red once it
// does not, lines at the 120 Hz and 60 Hz budgets, and the recent median and longest frame
// written above. Added to a frame's screen layer, so it is drawn over the game, sharp, with the
// interface.

#include "app/frame/RenderFrame.h"

class FrameStats;
class SceneCollector;

class FrameTimeGraph {
public:
    // The times the panel's height spans.
    static constexpr double SCALE_MS = 33.4;

    static void Add(SceneCollector& collector, RenderFrame& frame, const FrameStats& stats);
};
