// The headless game against its budget: a whole level played by the auto bot, as `dronerun sim`
// plays it, at 60 frames per second. The "simSeconds" counter is a rate: seconds of play
// simulated per second of wall time, which must stay above 1000 on one core. One run per level
// number 1 to 11 (level files 0 to 10).

#include "app/headless/SimRunner.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

SimOptions LevelRun(int level) {
    SimOptions options;
    options.contentDir = DRONERUN_CONTENT_DIR;
    options.level = level;
    options.bot = BotKind::Auto;
    options.savePath = ":memory:";
    options.seed = 1u;
    options.json = true;
    return options;
}

void BM_PlayLevel(benchmark::State& state) {
    const SimOptions options = LevelRun(static_cast<int>(state.range(0)));
    double simSeconds = 0.0;
    double frames = 0.0;
    std::string outcome;
    for (auto _ : state) {
        SimRunner runner(options);
        SimSummary summary;
        std::vector<std::string> faults;
        if (!runner.Play(summary, faults)) {
            state.SkipWithError(faults.empty() ? "the run could not be played" : faults.front().c_str());
            return;
        }
        simSeconds += summary.simSeconds;
        frames += summary.frames;
        outcome = summary.outcome;
    }
    state.counters["simSeconds"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.SetLabel(outcome);
}
BENCHMARK(BM_PlayLevel)->DenseRange(1, 11)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
