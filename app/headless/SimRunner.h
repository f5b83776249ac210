#pragma once
// `dronerun sim`: plays one level headless with fixed frames, as fast as the machine allows,
// driven by a bot (auto, idle, straight) and/or an input script, and prints one JSON summary.
//
// A run: the game scene loads and plays its first frame (the level is built then); any error
// the game logs while loading is a content fault and stops the run before play. Unless
// --no-start is given the start button is tapped at its centre through the UI, as a player
// would. The run then goes on until the level has ended (won or lost) and every coin in flight
// has landed, or until --seconds of the player's clock have passed ("timeout"). Errors logged
// during play are content faults too: they are listed and make the exit code 1, with the
// summary still printed.
//
// simSeconds is the player's clock (unscaled time) played; wallSeconds the real time the run
// took, so simSeconds / wallSeconds is the speed-up.
//
// With a replay the run is the recorded one, frame for frame: the same summary and trace as the
// run gave when it was played.

#include "app/headless/Bot.h"
#include "app/headless/Replay.h"
#include "app/headless/SessionOptions.h"
#include "core/Vector2.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class World;

struct SimOptions : SessionOptions {
    // Auto unless an input script is given without a bot: the script then drives the finger alone.
    BotKind bot = BotKind::Auto;
    std::optional<std::string> inputFile;
    // The longest run, in seconds of the player's clock.
    double seconds = 600.0;
    std::optional<std::string> traceFile;
    bool json = false;
    bool noStart = false;
    // A weaker auto bot (see BotHandicap): its skill from 0 to 1 and the seed of its noise.
    std::optional<BotHandicap> handicap;
    // A recorded run to play instead: its start, time steps and pointer events decide the run
    // (level, seed, rules, screen, saves), and it plays every frame it holds, ignoring the bot,
    // the start press and the time limit.
    std::shared_ptr<const Replay> replay;
};

struct SimSummary {
    int level = 0;
    int levelIndex = -1;
    // "success", "fail" or "timeout".
    std::string outcome = "timeout";
    int reward = 0;
    // The multiplier of the bonus wall under the craft when the run ended; 0 when there was none.
    int multiplier = 0;
    int droneLevel = -1;
    int weaponLevel = -1;
    int moneyBefore = 0;
    int moneyAfter = 0;
    int savedLevel = 0;
    int doorsPassed = 0;
    int wallsBurst = 0;
    double simSeconds = 0.0;
    int frames = 0;
    double wallSeconds = 0.0;
};

class SimRunner {
public:
    explicit SimRunner(SimOptions options);

    // With a progress stream, a line is written there every PROGRESS_SECONDS of game time and at
    // the end, so a long run shows it is alive.
    void SetProgress(std::ostream* progress) { progress_ = progress; }
    // Called after every frame with the number of frames played so far (1 after the first), so
    // a benchmark can look at a stretch of the run as sim plays it.
    void SetFrameListener(std::function<void(int)> listener) { frameListener_ = std::move(listener); }
    // The process ends right after this run (the sim command): a run whose save is kept in
    // memory then leaves its World standing instead of taking it apart, since nothing of it
    // outlives the process and the system takes the memory back at once.
    void SetProcessEndsAfter(bool ends) { processEndsAfter_ = ends; }

    // Plays the run. False when it could not be carried out (faults while loading, a bad input
    // script, no start button to press, a trace that cannot be written); true when it played,
    // with any content fault met during play in `faults`.
    bool Play(SimSummary& summary, std::vector<std::string>& faults);

    // Play, then the summary on `out` (one line with --json, indented otherwise) and the faults
    // on `err`. 0 when the run played without faults, 2 when another process holds the save
    // (nothing played, nothing written), 1 otherwise.
    int Run(std::ostream& out, std::ostream& err);

    static std::string SummaryJson(const SimSummary& summary, bool oneLine);

    // The centre of the start screen's start button in logical pixels, checked to be what a
    // tap there would reach. False with the reason when there is no button to press.
    static bool FindStartButton(World& world, Vector2& centre, std::string& error);

    static constexpr float PROGRESS_SECONDS = 30.0f;

private:
    // Play with the game's warnings passed on to `warnings`.
    bool Play(SimSummary& summary, std::vector<std::string>& faults, std::ostream& warnings);

    void ReportProgress(double clock, int frame);

    SimOptions options_;
    std::ostream* progress_ = nullptr;
    std::function<void(int)> frameListener_;
    int lastReported_ = -1;
    bool saveInUse_ = false;
    bool processEndsAfter_ = false;
};
