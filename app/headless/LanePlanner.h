#pragma once
// The auto bot's choice of where to fly: given what lies ahead of the craft (each thing an
// interval of sideways offsets at a distance along the path, worth something when the craft's
// centre passes through it: a door it wants, an obstacle to avoid) and how fast the craft can
// slide sideways, it finds the run of sideways offsets through everything ahead that is worth
// most, and returns where to steer for now.
//
// The search is over a grid of offsets across the road, one step per distance at which
// something stands; between two such distances the craft can only reach the offsets its
// steering allows in the time between them, less the finger's lag. Every move costs a little,
// more the later it is made, and equal runs go to the middle of the road, so the choice is stable
// from frame to frame and moves are made early. Pure arithmetic, no game types; a planner keeps
// its working memory, so planning allocates nothing once it has seen its busiest view.

#include <cstddef>
#include <vector>

// One thing ahead: where along the path (from the craft), which sideways offsets of the craft's
// centre touch it, and what touching it is worth. Something long along the path is given at its
// near and its far end, so the craft keeps clear of it all the way past.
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
    // The sideways offset to steer for now: where the best run passes the nearest thing ahead.
    float Plan(const LaneCraft& craft, const std::vector<LaneItem>& items);
    // Room for plans of up to `items` items on a road of half width `roadClamp`, so planning
    // allocates nothing from the first plan on.
    void Reserve(size_t items, float roadClamp);

    // Grid step across the road, world units.
    static constexpr float STEP = 0.1f;
    // Things closer together along the path than this are passed at one offset.
    static constexpr float SLICE_GAP = 0.75f;
    // Only part of the steering's reach is counted on, for the lag of frames and physics steps.
    static constexpr float REACH_MARGIN = 0.8f;
    // What a world unit of sideways travel costs, to break ties, growing with how far ahead the
    // move is made (per world unit), so a needed move is made early.
    static constexpr float MOVE_COST = 0.01f;
    static constexpr float LATE_MOVE = 0.1f;
    // The finger's lag: a drag reaches the runner a frame or two after it is made, seconds.
    static constexpr float LATENCY = 0.05f;

    // The offsets reachable from `x` within `seconds` of steering, as [low, high].
    static void Reach(const LaneCraft& craft, float x, float seconds, float& low, float& high);
    // The share of the way to either edge of the road the craft can cover in `seconds`.
    static float Share(const LaneCraft& craft, float seconds);
    // The tie-breaking cost of a sideways move made `distance` ahead.
    static float MoveCost(float distance, float move);

private:
    // Items closer together than SLICE_GAP: [begin, end) of the sorted items.
    struct Slice {
        float distance;
        size_t begin;
        size_t end;
    };
    // The bins of the grid on a road of half width `roadClamp`.
    static size_t Width(float roadClamp, int& half);
    // The largest key over a window of bins that slides right: bins enter at the back in
    // increasing order and leave from the front. The bins held have falling keys, so the front
    // holds the largest, and each bin is pushed and dropped at most once.
    class SlidingMax {
    public:
        void Reserve(size_t capacity) { bins_.reserve(capacity); }
        void Reset(size_t capacity) {
            bins_.resize(capacity);
            head_ = 0;
            tail_ = 0;
        }
        void Push(int bin, const float* keys) {
            while (tail_ > head_ && keys[bins_[tail_ - 1]] <= keys[bin]) {
                --tail_;
            }
            bins_[tail_++] = bin;
        }
        void DropBelow(int first) {
            while (head_ < tail_ && bins_[head_] < first) {
                ++head_;
            }
        }
        bool empty() const { return head_ == tail_; }
        int front() const { return bins_[head_]; }

    private:
        std::vector<int> bins_;
        size_t head_ = 0;
        size_t tail_ = 0;
    };

    // From the runs that pass slice k - 1 within bins [lo, hi] (best_) to those that pass slice k,
    // and the bins [lo, hi] they can pass it at.
    void Advance(const LaneCraft& craft, size_t k, int& lo, int& hi);
    // values_[i]: what passing the slice at offset bin i is worth.
    void ValueSlice(const Slice& slice);
    // The bins whose offsets lie in [xMin, xMax], as [first, last] (empty when last < first).
    void BinsWithin(float xMin, float xMax, int& first, int& last) const;

    // The grid of the plan under way: the road's half width, the bins either side of the middle
    // and each bin's offset.
    float clamp_ = 0.0f;
    int half_ = 0;
    // Every buffer keeps its memory from one plan to the next: planning allocates nothing once
    // the buffers have grown to the busiest view ahead.
    std::vector<float> offsets_;
    std::vector<const LaneItem*> ahead_;
    std::vector<Slice> slices_;
    // best_[i]: the best score of a run that passes the latest slice at bin i, minus infinity where
    // no run can; the bins that can form one interval, [lo, hi] in Plan.
    std::vector<float> best_;
    std::vector<float> next_;
    std::vector<float> values_;
    std::vector<float> groupBest_;
    std::vector<int> groups_;
    std::vector<int> from_;
    std::vector<int> low_;
    std::vector<int> high_;
    std::vector<float> leftKey_;
    std::vector<float> rightKey_;
    SlidingMax left_;
    SlidingMax right_;
};
