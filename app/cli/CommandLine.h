#pragma once
// The dronerun command line: what the user asked for, checked in full before anything runs.
// ParseCommandLine never throws and never prints; on bad input it returns a one-line message that
// names the option and the bad value, and main turns that into exit code 2. Each option is
// accepted only by the commands it makes sense for, so a typo such as `play --bot auto` is
// reported instead of silently ignored.

#include "app/headless/BalanceRunner.h"
#include "app/headless/Bot.h"
#include "app/headless/SessionOptions.h"
#include "app/headless/ShotRunner.h"
#include "app/headless/SimRunner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Command { Play, Sim, Validate, Shot, Balance, Help };

struct CommandLine {
    Command command = Command::Play;
    std::optional<int> level;
    PlatformChoice platform = PlatformChoice::Phone;
    // Unset means the per-user save file; ":memory:" keeps nothing.
    std::optional<std::string> savePath;
    PixelSize size;
    bool fullscreen = false;
    bool frameStats = false;
    // Auto unless --input is given without --bot: a script then drives the finger on its own.
    BotKind bot = BotKind::Auto;
    std::optional<std::string> inputFile;
    double seconds = 600.0;
    double dt = 1.0 / 60.0;
    std::optional<uint32_t> seed;
    std::optional<std::string> traceFile;
    bool json = false;
    bool noStart = false;
    std::string contentDir;
    // Set for shot (where --at and --out are required), unset otherwise.
    std::optional<double> at;
    std::optional<std::string> outFile;
    std::optional<std::string> fontPath;
    // sim: the auto bot's skill (a weaker player below 1) and the seed of its noise.
    std::optional<float> skill;
    // balance: runs per level and player, and the levels (empty: all).
    int runs = 20;
    std::vector<int> levels;
    // play, sim and shot: a recorded run to play; play: watch the content, record no replay.
    std::optional<std::string> replayFile;
    bool watch = false;
    bool noReplays = false;

    // The content folder defaults to the installed one (see ContentLocation).
    CommandLine();

    // What each command takes of it.
    SessionOptions Session() const;
    SimOptions Sim() const;
    ShotOptions Shot() const;
    PlayOptions Play() const;
    BalanceOptions Balance() const;

    bool operator==(const CommandLine&) const = default;
};

// Exactly one of the two is meaningful: `error` is empty on success.
struct CommandLineResult {
    CommandLine commandLine;
    std::string error;

    bool Ok() const { return error.empty(); }
};

// argv[0] is the program name and is ignored.
CommandLineResult ParseCommandLine(int argc, char** argv);

// The synopsis and a line per option, as --help prints it.
std::string UsageText();

// "play", "sim", "validate", "shot", "balance" or "help".
const char* CommandName(Command command);
