// The whole `dronerun` process as a shell starts it: load, start-up, the level played by the auto
// bot, and exit. `BM_SimProcess/level:N` runs `dronerun sim --level N --bot auto --save :memory:
// --seed 1 --json` and its "simSeconds" counter is seconds of play per second of wall time,
// process start and exit included; `BM_HelpProcess` is `dronerun --help`, a process that starts
// and ends with nothing to do.
//
// The program is the one built beside this benchmark. DRONERUN_BENCH_PROGRAMS (paths separated by
// ':') names others to time in the same run, each benchmark's name then carrying the program's
// number (program:0, program:1, ...), so an old and a new build are compared side by side.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Runs `args` (args[0] the program) to its end; its stdout, or nothing when it could not be
// started or failed.
std::optional<std::string> RunToEnd(const std::vector<std::string>& args) {
    int pipes[2];
    if (pipe(pipes) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipes[0]);
    posix_spawn_file_actions_addclose(&actions, pipes[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipes[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<size_t>(got));
    }
    close(pipes[0]);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

// The number after `"key":` in a one-line JSON summary, or a negative one when it is not there.
double JsonNumber(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? -1.0 : std::atof(json.c_str() + at + key.size() + 3);
}

void TimeProcesses(benchmark::State& state, const std::vector<std::string>& args, bool isSim) {
    double simSeconds = 0.0;
    for (auto _ : state) {
        std::optional<std::string> out = RunToEnd(args);
        if (!out) {
            state.SkipWithError((args[0] + " failed or could not be started").c_str());
            return;
        }
        if (isSim) {
            const double seconds = JsonNumber(*out, "simSeconds");
            if (seconds <= 0.0 || out->find("\"outcome\":\"success\"") == std::string::npos) {
                state.SkipWithError(("the bot did not win: " + *out).c_str());
                return;
            }
            simSeconds += seconds;
        }
    }
    if (isSim) {
        state.counters["simSeconds"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
    }
}

std::vector<std::string> Programs() {
    std::vector<std::string> programs;
    const char* named = std::getenv("DRONERUN_BENCH_PROGRAMS");
    std::string list = named != nullptr && *named != '\0' ? named : DRONERUN_EXECUTABLE;
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        end = end == std::string::npos ? list.size() : end;
        if (end > start) {
            programs.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return programs;
}

// Each level, then each program, so the programs take turns while the machine's load drifts.
const bool registered = [] {
    const std::vector<std::string> programs = Programs();
    auto name = [&](const std::string& what, size_t program) {
        return programs.size() == 1 ? what : what + "/program:" + std::to_string(program);
    };
    for (size_t p = 0; p < programs.size(); ++p) {
        benchmark::RegisterBenchmark(name("BM_HelpProcess", p).c_str(), TimeProcesses,
                                     std::vector<std::string>{programs[p], "--help"}, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (int level = 1; level <= 11; ++level) {
        for (size_t p = 0; p < programs.size(); ++p) {
            std::vector<std::string> args{programs[p],
                                          "sim",
                                          "--level",
                                          std::to_string(level),
                                          "--bot",
                                          "auto",
                                          "--save",
                                          ":memory:",
                                          "--seed",
                                          "1",
                                          "--json",
                                          "--content",
                                          DRONERUN_CONTENT_DIR};
            benchmark::RegisterBenchmark(name("BM_SimProcess/level:" + std::to_string(level), p).c_str(),
                                         TimeProcesses, args, true)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    return true;
}();

} // namespace
