#pragma once
// The auto bot's choice of where to fly: given what lies ahead of the craft (each thing an
// interval of sideways offsets at a distance along the path, worth something when the craft's
// centre passes through it: a door it wants, an obstacle to avoid) and how fast the craft can
// slide sideways, it finds the run of sideways offsets through everything ahead that is worth
// most, and returns where to steer for now.
//
// The search is over a grid of offsets across the road, one step per distance at which
// something stands; between two such distances the craft can only reach the offsets its
// steering allows in the time between them. Every move costs a little, and equal runs go to the
// middle of the road, so the choice is stable from frame to frame. Pure arithmetic, no game
// types.

#include <vector>

// One thing ahead: where along the path (from the craft), which sideways offsets of the craft's
// centre touch it, and what touching it is worth.
struct LaneItem {
    float distance = 0.0f;
    float xMin = 0.0f;
    float xMax = 0.0f;
    float value = 0.0f;
    // Items of one group (the doors of one door container) pay at most once: the best one taken.
    int group = -1;
};

struct LaneCraft {
    // Sideways offset now, and the largest either side.
    float x = 0.0f;
    float roadClamp = 3.0f;
    // Speed along the path, world units per second.
    float speed = 10.0f;
    // How fast the offset can move: the rate at which it closes on the finger's asked-for
    // offset (per second), and the offset the finger can ask for at most either side.
    float swerveRate = 5.0f;
};

class LanePlanner {
public:
    // The sideways offset to steer for now.
    float Plan(const LaneCraft& craft, const std::vector<LaneItem>& items);

    // Grid step across the road, world units.
    static constexpr float STEP = 0.1f;
    // Things closer together along the path than this are passed at one offset.
    static constexpr float SLICE_GAP = 0.75f;
    // Only part of the steering's reach is counted on, for the lag of frames and physics steps.
    static constexpr float REACH_MARGIN = 0.8f;
    // What a world unit of sideways travel and of distance from the middle cost, to break ties.
    static constexpr float MOVE_COST = 0.01f;
    static constexpr float CENTRE_COST = 0.001f;
    // Things less than this many seconds ahead are passed wherever the craft already is; the
    // offset returned is the one for the first thing further ahead.
    static constexpr float LOCK_TIME = 0.1f;

    // The offsets reachable from `x` within `seconds` of steering, as [low, high].
    static void Reach(const LaneCraft& craft, float x, float seconds, float& low, float& high);

private:
    std::vector<float> best_;
    std::vector<float> next_;
    std::vector<float> values_;
    std::vector<int> from_;
    std::vector<int> path_;
};
