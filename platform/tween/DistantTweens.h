#pragma once
// The tween manager's book of tweens put to sleep because nothing could see them: tweens that
// loop forever with no callbacks, driving a transform that lies well beyond the viewer's far
// plane or well behind it (what the viewer has passed). A sleeping tween is not stepped; each frame's time
// steps are logged, and when the viewer comes near again (or anything else asks for the tween) the tween adds
// them up one by one, as its steps would have, and is evaluated at that elapsed time. A tween is a function
// of its elapsed time, so it stands exactly where it would have stood had it never slept.
//
// Who wakes when: the viewer's motion is summed up as its travel plus its turning (in radians)
// times the radius within which a sleeper may lie behind it. Neither a sleeper's distance nor how
// far it lies behind the viewer can shrink faster than that sum grows, so each sleeper is due for
// a fresh look only once the sum has grown by its slack (how far it was beyond waking), and a
// frame looks only at sleepers that may be in view now. A sleeper is taken to stay where it fell asleep:
// this is for scenery that stays where the level put it.
//
// No viewer, no sleep: the game names its camera (Tweens::SetViewer); without one every tween
// is stepped every frame.

#include "core/Object.h"
#include "core/Vector3.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class Camera;

class DistantTweens {
public:
    DistantTweens();

    void SetViewer(const Camera* camera);

    // At the start of the tween phase: where the viewer stands now. False when there is no
    // viewer, so nothing may sleep and every sleeper must wake.
    bool Look();

    // Whether a tween whose transform stands at `position` and moves at most `reach` from it
    // may sleep now.
    bool Hidden(Vector3 position, float reach) const;
    // Puts a tween to sleep; returns the log position its catch-up starts from.
    uint32_t Sleep(uint32_t index, uint32_t generation, Vector3 position, float reach);
    // Where the catch-up of a tween put to sleep now, with no look at its place, starts from.
    uint32_t LogPosition() const { return static_cast<uint32_t>(log_.size()); }
    // Calls wake(index, generation) for each sleeper near enough to be seen again; the others
    // that were due for a look are put back until the viewer has travelled far enough again.
    template <class Wake> void WakeNear(Wake&& wake);
    // Forgets every sleeper (all are being woken).
    void Clear() { due_.clear(); }

    // After the tween phase: this frame's time steps, which the sleepers missed.
    void LogFrame(float deltaTime, float unscaledDeltaTime);
    // The log is full: the manager brings every sleeper up to date (CatchUp) and calls Restart.
    bool full() const { return log_.size() >= LOG_FRAMES; }
    void Restart();
    // `elapsed` with the steps logged from `from` on added in order. Where no addition on the
    // way can round (the steps and `elapsed` are all whole multiples of a power of two, and the
    // total stays within 2^53 of it), that is `elapsed` plus their sum, read from running
    // totals; otherwise they are added one by one.
    double CatchUp(double elapsed, uint32_t from, bool unscaled) const;

    // How far beyond the far plane a tween must be to fall asleep, and within which it wakes: the
    // margin covers the size of what it moves, the gap between keeps a tween at the border from
    // sleeping and waking every frame.
    static constexpr float SLEEP_MARGIN = 30.0f;
    static constexpr float WAKE_MARGIN = 15.0f;
    static constexpr float BEHIND_SLEEP_MARGIN = 25.0f;
    static constexpr float BEHIND_WAKE_MARGIN = 10.0f;
    static constexpr size_t LOG_FRAMES = 4096;

private:
    struct Sleeper {
        // The viewer's motion at which it may first be in view again.
        double dueAt;
        uint32_t index;
        uint32_t generation;
        Vector3 position;
        float reach;
    };
    struct Steps {
        float scaled;
        float unscaled;
    };
    // Running totals of one clock's logged steps, and whether they are exact.
    struct Totals {
        // sums[k]: the first k steps added up.
        std::vector<double> sums;
        // The coarsest power of two every step is a whole multiple of.
        double quantum = 0.0;
        float last = 0.0f;
        bool exact = true;

        void Clear();
        void Add(float step);
        double Sum(double elapsed, uint32_t from, bool& exact) const;
    };
    static bool Later(const Sleeper& a, const Sleeper& b) { return a.dueAt > b.dueAt; }
    // How much more the viewer must move before a sleeper at `position` may be in view; 0 or
    // less when it may be in view now.
    double Slack(Vector3 position, float reach) const;
    // The radius within which a sleeper may be taken for out of view by lying behind.
    float BehindRadius() const { return far_ + SLEEP_MARGIN; }

    ObjectId viewerId_;
    const Camera* viewer_ = nullptr;
    bool placed_ = false;
    Vector3 position_;
    Vector3 forward_;
    float far_ = 0.0f;
    // The viewer's motion in all: straight steps from frame to frame, plus its turns (radians)
    // times BehindRadius().
    double motion_ = 0.0;
    // A min-heap by dueAt.
    std::vector<Sleeper> due_;
    std::vector<Sleeper> notYet_;
    std::vector<Steps> log_;
    Totals scaledTotals_;
    Totals unscaledTotals_;
};

template <class Wake> void DistantTweens::WakeNear(Wake&& wake) {
    notYet_.clear();
    while (!due_.empty() && due_.front().dueAt <= motion_) {
        std::pop_heap(due_.begin(), due_.end(), Later);
        Sleeper s = due_.back();
        due_.pop_back();
        const double slack = Slack(s.position, s.reach);
        if (slack <= 0.0) {
            wake(s.index, s.generation);
        } else {
            s.dueAt = motion_ + slack;
            notYet_.push_back(s);
        }
    }
    for (const Sleeper& s : notYet_) {
        due_.push_back(s);
        std::push_heap(due_.begin(), due_.end(), Later);
    }
}
