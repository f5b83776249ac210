/*
 * Plays each chosen level many times with a set of bots and boils the results down to one row per
 * level and player. Play lays all runs out as a flat job list, lets the threads take jobs by
 * atomic counters, and only after all have joined walks the results in the list's order. The order
 * in which threads finish therefore can't show in the rows. Run calls Play, prints the faults and
 * the table, and writes the three report files.
 */
#include "app/headless/BalanceRunner.h"

#include "app/headless/BalanceChart.h"
#include "app/headless/BalanceReport.h"
#include "app/headless/GameSession.h"
#include "app/headless/SimRunner.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/spline/SplinePath.h"
#include "template/LevelContainer.h"
#include "template/LevelManager.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

namespace {

struct Player {
    BotKind bot;
    float skill;
    const char* name;
};

// One run to play. The player is an index into Play's list of players, which also feeds the seed
// of the handicap.
struct Job {
    int level;
    size_t player;
    int run;
};

// What one job left behind. Faults may be there even when played is true, so the two are looked at
// separately.
struct Outcome {
    bool played = false;
    SimSummary summary;
    std::vector<std::string> faults;
};

// A well-mixed 32-bit value from a few small numbers (splitmix64's finaliser), so neighbouring
// runs get unrelated seeds.
uint32_t Mix(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    // Multiplication binds tighter than ^, so four separate products and sums are folded together.
    // The offsets on b, c and d make a zero there still contribute bits, as for run 0.
    uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull ^
                 (c + 0x8CB92BA72F3D8DD7ull) * 0x94D049BB133111EBull ^ (d + 0x2545F4914F6CDD1Dull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<uint32_t>(x);
}

// Takes a copy because it sorts. With an even count it picks the upper of the middle two, so the
// result is a value that really occurred: 1, 2, 3, 4 gives index 2, which is 3. An empty list
// gives 0.
int Median(std::vector<int> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The length of the level's path, from the first frame of a play of it.
double PathLength(const std::string& contentDir, int level) {
    SessionOptions options;
    options.contentDir = contentDir;
    options.level = level;
    options.savePath = ":memory:";
    options.seed = 1;
    LogCapture quiet;
    GameSession session(options);
    std::ostringstream err;
    // A level that won't start reports a length of 0 and no fault from here; its faults come from
    // the runs themselves.
    if (!session.Start(err)) {
        return 0.0;
    }
    session.Step();
    // Each link from manager to path may be null, and a gap anywhere ends in a length of 0.
    auto* manager = TamberTemplate::LevelManager::instance.Get();
    auto* container = manager != nullptr ? manager->level.Get() : nullptr;
    SplinePath* path = container != nullptr ? container->splineC.Get() : nullptr;
    return path != nullptr ? path->PathLength(0.0f, 1.0f) : 0.0;
}

} // namespace

BalanceRunner::BalanceRunner(BalanceOptions options) : options_(std::move(options)) {}

std::vector<int> BalanceRunner::LevelsIn(const std::string& contentDir) {
    Content content(contentDir);
    std::vector<int> levels;
    std::filesystem::path file;
    std::string error;
    // Files count from 0 but level numbers from 1, so level-0.json is level 1. The search stops at
    // the first file that can't be resolved, so levels after a gap in the numbering aren't listed.
    for (int index = 0; content.Resolve("levels/level-" + std::to_string(index), ".json", file, error);
         ++index) {
        levels.push_back(index + 1);
    }
    return levels;
}

bool BalanceRunner::Play(std::vector<BalanceRow>& rows, std::vector<std::string>& faults) {
    std::vector<int> levels = options_.levels.empty() ? LevelsIn(options_.contentDir) : options_.levels;
    if (levels.empty()) {
        faults.push_back("no levels to play in " + options_.contentDir + "/levels");
        return false;
    }
    std::vector<Player> players;
    // The order of this list sets the order of the rows within a level, and each player's place in
    // it goes into its noise seed. Reordering the skills changes the noise of the weak bots.
    for (float skill : options_.skills) {
        players.push_back({BotKind::Auto, skill, "auto"});
    }
    players.push_back({BotKind::Idle, 1.0f, "idle"});
    players.push_back({BotKind::Straight, 1.0f, "straight"});

    // Level, then player, then run. The gathering loops below count through the results in the
    // same nesting, so both must change together. With 2 levels, 6 players and 20 runs, level 1 of
    // the list, player 0, run 3 is job 1 * 6 * 20 + 3 = 123.
    std::vector<Job> jobs;
    for (int level : levels) {
        for (size_t p = 0; p < players.size(); ++p) {
            for (int run = 0; run < options_.runs; ++run) {
                jobs.push_back({level, p, run});
            }
        }
    }
    // Sized before any thread starts and never resized while they run. Each index is handed out
    // once, so threads write to different elements and need no lock.
    std::vector<Outcome> outcomes(jobs.size());
    std::vector<double> pathLengths(levels.size());
    std::atomic<size_t> next = 0;
    std::atomic<size_t> nextLength = 0;
    auto work = [&] {
        // Each thread plays its own Worlds, one at a time: nothing of one run is seen by another.
        for (size_t i = nextLength++; i < levels.size(); i = nextLength++) {
            pathLengths[i] = PathLength(options_.contentDir, levels[i]);
        }
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            const Player& player = players[job.player];
            SimOptions sim;
            sim.contentDir = options_.contentDir;
            sim.level = job.level;
            sim.savePath = ":memory:";
            // The player is left out of this seed on purpose of comparison: run 3 of a level has
            // the same game seed for each bot.
            sim.seed =
                Mix(options_.seed, static_cast<uint64_t>(job.level), static_cast<uint64_t>(job.run), 0);
            sim.bot = player.bot;
            // Here the player's index is mixed in, plus one so that it never equals the 0 used for
            // the game's seed. A full-skill bot gets no handicap at all.
            if (player.bot == BotKind::Auto && player.skill < 1.0f) {
                sim.handicap = BotHandicap(player.skill, Mix(options_.seed, static_cast<uint64_t>(job.level),
                                                             static_cast<uint64_t>(job.run), job.player + 1));
            }
            Outcome& outcome = outcomes[i];
            outcome.played = SimRunner(sim).Play(outcome.summary, outcome.faults);
        }
    };
    int threads =
        options_.threads > 0 ? options_.threads : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown, which the clamp lifts to 1.
    // More threads than jobs would have nothing to do.
    threads = std::clamp(threads, 1, static_cast<int>(jobs.size()));
    {
        std::vector<std::thread> pool;
        // Joined on the way out whatever happens, as std::jthread would (which emscripten's C++
        // library lacks).
        struct JoinAll {
            // Declared after the pool, so it is destroyed first and joins while the thread objects
            // still exist. Destroying a std::thread that is still joinable ends the program.
            std::vector<std::thread>& threads;
            ~JoinAll() {
                for (std::thread& thread : threads) {
                    thread.join();
                }
            }
        } joinAll{pool};
        // Starts at 1 because the calling thread works too: 4 threads means 3 in the pool.
        for (int t = 1; t < threads; ++t) {
            pool.emplace_back(work);
        }
        work();
    }

    rows.clear();
    // Runs on across levels and players and is advanced by the run loop's header, so a skipped run
    // still moves it forward.
    size_t i = 0;
    for (size_t l = 0; l < levels.size(); ++l) {
        for (const Player& player : players) {
            BalanceRow row;
            row.level = levels[l];
            row.player = player.name;
            row.skill = player.skill;
            row.pathLength = pathLengths[l];
            std::vector<int> rewards;
            std::vector<int> multipliers;
            double seconds = 0.0;
            double rewardSum = 0.0;
            for (int run = 0; run < options_.runs; ++run, ++i) {
                const Outcome& outcome = outcomes[i];
                // A run that was played but has faults is reported and still counted in the row.
                // Only one that wasn't played is left out, so row.runs can be lower than the
                // number asked for.
                if (!outcome.played || !outcome.faults.empty()) {
                    for (const std::string& fault : outcome.faults) {
                        faults.push_back("level " + std::to_string(row.level) + ", " + row.Label() + ": " +
                                         fault);
                    }
                    if (!outcome.played) {
                        continue;
                    }
                }
                const SimSummary& s = outcome.summary;
                row.levelIndex = s.levelIndex;
                ++row.runs;
                row.wins += s.outcome == "success" ? 1 : 0;
                row.fails += s.outcome == "fail" ? 1 : 0;
                row.timeouts += s.outcome == "timeout" ? 1 : 0;
                rewards.push_back(s.reward);
                multipliers.push_back(s.multiplier);
                rewardSum += s.reward;
                seconds += s.simSeconds;
            }
            // With no run played the lists are empty, and min_element would return an end iterator
            // that must not be read. The row then keeps its defaults, including a levelIndex of
            // -1.
            if (row.runs > 0) {
                row.rewardMin = *std::min_element(rewards.begin(), rewards.end());
                row.rewardMax = *std::max_element(rewards.begin(), rewards.end());
                row.rewardMedian = Median(rewards);
                row.rewardMean = rewardSum / row.runs;
                row.multiplierMin = *std::min_element(multipliers.begin(), multipliers.end());
                row.multiplierMax = *std::max_element(multipliers.begin(), multipliers.end());
                row.multiplierMedian = Median(multipliers);
                row.secondsMean = seconds / row.runs;
            }
            rows.push_back(row);
        }
    }
    // Faults repeat from run to run; each is told once.
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    // A single row without a played run makes the whole result false, though the rows are filled
    // in either way.
    return std::all_of(rows.begin(), rows.end(), [](const BalanceRow& row) { return row.runs > 0; });
}

int BalanceRunner::Run(std::ostream& out, std::ostream& err) {
    std::vector<BalanceRow> rows;
    std::vector<std::string> faults;
    const bool played = Play(rows, faults);
    for (const std::string& fault : faults) {
        err << "dronerun: " << fault << '\n';
    }
    if (!played) {
        return 1;
    }
    const std::string table = BalanceReport::Table(rows);
    out << table;
    std::error_code ec;
    const std::filesystem::path dir(options_.outDir);
    // The error code keeps this from throwing. If the folder can't be made, opening the first file
    // fails and is reported below.
    std::filesystem::create_directories(dir, ec);
    struct File {
        const char* name;
        std::string text;
    };
    const File files[] = {{"balance.txt", table},
                          {"balance.csv", BalanceReport::Csv(rows)},
                          {"balance.svg", BalanceChart::Svg(rows, options_.runs)}};
    for (const File& file : files) {
        const std::filesystem::path path = dir / file.name;
        // Binary mode keeps line ends as they are on each platform, so the bytes don't differ
        // between them.
        std::ofstream stream(path, std::ios::binary);
        stream << file.text;
        // Closing flushes the buffer, so the check after it also catches a write that failed late,
        // as on a full disk.
        stream.close();
        if (!stream) {
            err << "dronerun: cannot write " << path.string() << '\n';
            return 1;
        }
    }
    out << "dronerun: wrote " << (dir / "balance.txt").string() << ", balance.csv and balance.svg\n";
    // Faults in runs give 1 even though all three files were written.
    return faults.empty() ? 0 : 1;
}
