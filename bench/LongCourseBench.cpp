// Whether a frame's cost grows with the length of the course. Level 8's course is played once
// (K=1) and ten times in a row (K=10), each as `dronerun sim --level 8 --bot auto` plays it, side
// by side in every iteration, so the machine's load moves both alike.
//
// BM_FirstSection times frames 600 to 1200 (seconds 10 to 20, inside the first copy of the
// course, the same stretch in both): "k10OverK1" is the K=10 cost over the K=1 cost and should
// stay at most 1.25. BM_WholeCourse times whole runs at K=5 and K=10: "k10OverK5" is the cost per
// simulated second at K=10 over that at K=5, which stays near 1 when a level's cost is linear in
// its length (K=1 is shown too; its short course sees less of the course ahead near its end).
// The courses are written at build time by tools/make-long-course.py.

#include "app/headless/SimRunner.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WINDOW_FROM = 600;
constexpr int WINDOW_TO = 1200;

SimOptions CourseRun(const char* contentDir) {
    SimOptions options;
    options.contentDir = contentDir;
    options.level = 8;
    options.bot = BotKind::Auto;
    options.savePath = ":memory:";
    options.seed = 1u;
    options.json = true;
    return options;
}

struct Timing {
    double window = 0.0;
    double whole = 0.0;
    double simSeconds = 0.0;
};

// Plays one run; false (with the reason on the state) when it cannot be played.
bool PlayTimed(benchmark::State& state, const SimOptions& options, Timing& timing) {
    SimRunner runner(options);
    Clock::time_point from;
    Clock::time_point to;
    runner.SetFrameListener([&](int frame) {
        if (frame == WINDOW_FROM) {
            from = Clock::now();
        } else if (frame == WINDOW_TO) {
            to = Clock::now();
        }
    });
    SimSummary summary;
    std::vector<std::string> faults;
    const Clock::time_point start = Clock::now();
    if (!runner.Play(summary, faults)) {
        state.SkipWithError(faults.empty() ? "the run could not be played" : faults.front().c_str());
        return false;
    }
    timing.whole += std::chrono::duration<double>(Clock::now() - start).count();
    if (summary.frames < WINDOW_TO) {
        state.SkipWithError("the run ended before the timed stretch");
        return false;
    }
    timing.window += std::chrono::duration<double>(to - from).count();
    timing.simSeconds += summary.simSeconds;
    return true;
}

void Report(benchmark::State& state, bool window) {
    const SimOptions once = CourseRun(DRONERUN_LONG_COURSE_1);
    const SimOptions fiveTimes = CourseRun(DRONERUN_LONG_COURSE_5);
    const SimOptions tenTimes = CourseRun(DRONERUN_LONG_COURSE_10);
    Timing k1;
    Timing k5;
    Timing k10;
    for (auto _ : state) {
        if (!PlayTimed(state, once, k1) || !PlayTimed(state, tenTimes, k10) ||
            (!window && !PlayTimed(state, fiveTimes, k5))) {
            return;
        }
    }
    const double frames = static_cast<double>(state.iterations()) * (WINDOW_TO - WINDOW_FROM);
    if (window) {
        state.counters["k1FrameUs"] = k1.window / frames * 1e6;
        state.counters["k10FrameUs"] = k10.window / frames * 1e6;
        state.counters["k10OverK1"] = k10.window / k1.window;
    } else {
        state.counters["k1SpeedUp"] = k1.simSeconds / k1.whole;
        state.counters["k5SpeedUp"] = k5.simSeconds / k5.whole;
        state.counters["k10SpeedUp"] = k10.simSeconds / k10.whole;
        state.counters["k10OverK5"] = (k10.whole / k10.simSeconds) / (k5.whole / k5.simSeconds);
    }
}

void BM_FirstSection(benchmark::State& state) {
    Report(state, true);
}
BENCHMARK(BM_FirstSection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeCourse(benchmark::State& state) {
    Report(state, false);
}
BENCHMARK(BM_WholeCourse)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
