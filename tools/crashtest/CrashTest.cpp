// The save's crash test: plays `dronerun sim --save FILE` level after level and kills it with
// SIGKILL, at the N-th write or sync of the save (through KillShim) or at a random moment, and
// after every kill checks the file from outside:
//   - SQLite's integrity check passes;
//   - level and money never go back;
//   - the file holds either the progress from before the run, or the next level with exactly the
//     level's whole reward: never coins without their level, a level without its coins, or more;
//   - a run resumed on it adds exactly one level and its reward.
// It prints one line per fault and `N passed, N failed`, and exits 1 when any check failed.
//
//   crash_test --dronerun PATH --shim PATH [--kills N] [--min-kills N] [--jobs N] [--seed N]
//              [--folder DIR]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string dronerun;
    std::string shim;
    int kills = 120;
    // Fewer deaths by SIGKILL than this (runs that ended before their moment) fail the test.
    int minKills = 0;
    int jobs = 4;
    unsigned seed = 1;
    fs::path folder = fs::temp_directory_path() / ("dronerun-crash-" + std::to_string(getpid()));
};

struct Progress {
    int level = 1;
    int money = 0;
    bool operator==(const Progress&) const = default;
};

std::string Describe(const Progress& p) {
    return "level " + std::to_string(p.level) + ", money " + std::to_string(p.money);
}

// Reads the save as the game would; "" when sound, else what is wrong.
std::string ReadSave(const fs::path& file, Progress& progress) {
    progress = Progress{};
    if (!fs::exists(file)) {
        return "";
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string error = "cannot open: " + std::string(sqlite3_errmsg(db));
        sqlite3_close(db);
        return error;
    }
    std::string fault;
    auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            fault = std::string(sql) + ": " + sqlite3_errmsg(db);
            return;
        }
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            row(statement);
        }
        if (result != SQLITE_DONE && fault.empty()) {
            fault = std::string(sql) + ": " + sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (text == nullptr || std::string(text) != "ok") {
            fault = "integrity check: " + std::string(text ? text : "?");
        }
    });
    bool hasTable = false;
    each("SELECT 1 FROM sqlite_schema WHERE name = 'kv'", [&](sqlite3_stmt*) { hasTable = true; });
    if (fault.empty() && hasTable) {
        each("SELECT key, value FROM kv", [&](sqlite3_stmt* s) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (key == "level") {
                progress.level = sqlite3_column_int(s, 1);
            } else if (key == "money") {
                progress.money = sqlite3_column_int(s, 1);
            }
        });
    }
    sqlite3_close(db);
    return fault;
}

struct Run {
    bool killed = false;
    int exitCode = -1;
    std::string out;
};

// Runs dronerun with `args`; with killAt > 0 the shim kills it at that counted call, with
// killAfter it is killed that long after it started.
Run Launch(const Options& options, const std::vector<std::string>& args, const fs::path& save, long killAt,
           std::optional<std::chrono::microseconds> killAfter, const fs::path& countFile) {
    const fs::path outFile = countFile.string() + ".out";
    const pid_t child = fork();
    if (child == 0) {
        setenv("LD_PRELOAD", options.shim.c_str(), 1);
        setenv("DRONERUN_SHIM_PATH", save.c_str(), 1);
        setenv("DRONERUN_SHIM_KILL", std::to_string(killAt).c_str(), 1);
        setenv("DRONERUN_SHIM_COUNT", countFile.c_str(), 1);
        if (FILE* out = std::freopen(outFile.c_str(), "w", stdout); out == nullptr) {
            _exit(126);
        }
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv{const_cast<char*>(options.dronerun.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    if (killAfter) {
        std::this_thread::sleep_for(*killAfter);
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

long ReadCount(const fs::path& file) {
    std::ifstream in(file);
    long n = 0;
    in >> n;
    return n;
}

class Results {
public:
    void Pass() { ++passed_; }
    void Fail(const std::string& what) {
        std::lock_guard<std::mutex> guard(mutex_);
        ++failed_;
        std::cout << "crash test: " << what << '\n';
    }
    void CountKill(bool killed) { kills_ += killed ? 1 : 0; }
    int passed() const { return passed_; }
    int failed() const { return failed_; }
    int kills() const { return kills_; }

private:
    std::mutex mutex_;
    std::atomic<int> passed_{0};
    std::atomic<int> failed_{0};
    std::atomic<int> kills_{0};
};

// What a level pays with the run's fixed seed, from an unkilled run on a save in memory.
class Rewards {
public:
    explicit Rewards(const Options& options) : options_(options) {}

    std::optional<int> For(int level, const fs::path& scratch) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (auto found = known_.find(level); found != known_.end()) {
                return found->second;
            }
        }
        Run run =
            Launch(options_,
                   {"sim", "--level", std::to_string(level), "--seed", "1", "--json", "--save", ":memory:"},
                   "/nonexistent", 0, std::nullopt, scratch / "reward-count");
        const int before = Field(run.out, "moneyBefore");
        const int after = Field(run.out, "moneyAfter");
        if (run.exitCode != 0 || run.out.find("\"outcome\":\"success\"") == std::string::npos || before < 0) {
            return std::nullopt;
        }
        std::lock_guard<std::mutex> guard(mutex_);
        known_[level] = after - before;
        return after - before;
    }

    static int Field(const std::string& json, const std::string& name) {
        const std::string key = "\"" + name + "\":";
        const size_t at = json.find(key);
        return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + key.size());
    }

private:
    const Options& options_;
    std::mutex mutex_;
    std::map<int, int> known_;
};

// One chain of trials on one save file, each a killed run followed by checks and a resumed run.
void Chain(const Options& options, int chain, int trials, Rewards& rewards, Results& results) {
    const fs::path folder = options.folder / ("chain-" + std::to_string(chain));
    fs::create_directories(folder);
    const fs::path save = fs::weakly_canonical(folder / "save.db");
    const fs::path count = folder / "count";
    std::mt19937 random(options.seed * 7919u + static_cast<unsigned>(chain));
    const std::vector<std::string> sim = {"sim", "--seed", "1", "--json", "--save", save.string()};
    std::chrono::microseconds lastRun{300000};

    for (int trial = 0; trial < trials; ++trial) {
        const std::string where = "chain " + std::to_string(chain) + " trial " + std::to_string(trial);
        Progress before;
        if (std::string fault = ReadSave(save, before); !fault.empty()) {
            results.Fail(where + ": the save is unreadable before the run: " + fault);
            return;
        }
        // Past the tenth level the chain starts again on a fresh save.
        if (before.level > 10) {
            for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
                fs::remove(save.string() + suffix);
            }
            before = Progress{};
        }
        const std::optional<int> reward = rewards.For(before.level, folder);
        if (!reward) {
            results.Fail(where + ": the bot does not win level " + std::to_string(before.level) +
                         " unkilled");
            return;
        }

        // Even trials die at a counted write or sync, odd ones at a random moment of the run.
        Run killed;
        std::string how;
        if (trial % 2 == 0) {
            // An unkilled run on a copy of the save counts the calls the real run will make.
            const fs::path probe = folder / "probe";
            fs::remove_all(probe);
            fs::create_directories(probe);
            for (const char* suffix : {"", "-wal"}) {
                if (fs::exists(save.string() + suffix)) {
                    fs::copy_file(save.string() + suffix, probe / ("save.db" + std::string(suffix)));
                }
            }
            const fs::path probeSave = fs::weakly_canonical(probe / "save.db");
            Launch(options, {"sim", "--seed", "1", "--json", "--save", probeSave.string()}, probeSave, 0,
                   std::nullopt, count);
            const long calls = std::max(1L, ReadCount(count));
            const long at = std::uniform_int_distribution<long>(1, calls)(random);
            how = "killed at save call " + std::to_string(at) + " of " + std::to_string(calls);
            killed = Launch(options, sim, save, at, std::nullopt, count);
        } else {
            // Anywhere in a run as long as the last unkilled one, and a little past its end.
            const auto delay = std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, static_cast<long>(lastRun.count() * 1.1))(random));
            how = "killed after " + std::to_string(delay.count()) + " us";
            killed = Launch(options, sim, save, 0, delay, count);
        }
        results.CountKill(killed.killed);

        Progress after;
        if (std::string fault = ReadSave(save, after); !fault.empty()) {
            results.Fail(where + " (" + how + "): corrupt save: " + fault);
            return;
        }
        const Progress won{before.level + 1, before.money + *reward};
        if (after.level < before.level || after.money < before.money) {
            results.Fail(where + " (" + how + "): progress went back from " + Describe(before) + " to " +
                         Describe(after));
        } else if (!(after == before) && !(after == won)) {
            results.Fail(where + " (" + how + "): from " + Describe(before) + " the save holds " +
                         Describe(after) + ", neither that nor " + Describe(won) +
                         (after.money > won.money ? " (paid twice)" : " (coins lost)"));
        } else {
            results.Pass();
        }

        // The resumed run adds exactly one level and its reward.
        const std::optional<int> next = rewards.For(after.level, folder);
        const auto start = std::chrono::steady_clock::now();
        Run resumed = Launch(options, sim, save, 0, std::nullopt, count);
        lastRun =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        Progress end;
        if (std::string fault = ReadSave(save, end); !fault.empty()) {
            results.Fail(where + ": corrupt save after the resumed run: " + fault);
            return;
        }
        if (!next || resumed.exitCode != 0 || !(end == Progress{after.level + 1, after.money + *next})) {
            results.Fail(where + ": the resumed run from " + Describe(after) + " ended at " + Describe(end) +
                         " (exit " + std::to_string(resumed.exitCode) + ")");
        } else {
            results.Pass();
        }
    }
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--dronerun") {
            options.dronerun = value;
        } else if (name == "--shim") {
            options.shim = value;
        } else if (name == "--kills") {
            options.kills = std::max(1, std::atoi(value.c_str()));
        } else if (name == "--min-kills") {
            options.minKills = std::max(0, std::atoi(value.c_str()));
        } else if (name == "--jobs") {
            options.jobs = std::max(1, std::atoi(value.c_str()));
        } else if (name == "--seed") {
            options.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (name == "--folder") {
            options.folder = value;
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !options.dronerun.empty() && !options.shim.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::cerr << "usage: crash_test --dronerun PATH --shim PATH [--kills N] [--min-kills N] [--jobs N] "
                     "[--seed N] "
                     "[--folder DIR]\n";
        return 2;
    }
    options.shim = fs::absolute(options.shim).string();
    fs::remove_all(options.folder);
    fs::create_directories(options.folder);
    Results results;
    Rewards rewards(options);
    std::vector<std::thread> chains;
    const int perChain = (options.kills + options.jobs - 1) / options.jobs;
    for (int chain = 0; chain < options.jobs; ++chain) {
        chains.emplace_back([&, chain] { Chain(options, chain, perChain, rewards, results); });
    }
    for (std::thread& chain : chains) {
        chain.join();
    }
    fs::remove_all(options.folder);
    std::cout << "crash test (seed " << options.seed << "): " << perChain * options.jobs
              << " runs killed or tried (" << results.kills() << " died of SIGKILL); " << results.passed()
              << " passed, " << results.failed() << " failed\n";
    if (results.kills() < options.minKills) {
        std::cout << "crash test: only " << results.kills() << " runs died of SIGKILL, fewer than "
                  << options.minKills << '\n';
        return 1;
    }
    return results.failed() == 0 ? 0 : 1;
}
