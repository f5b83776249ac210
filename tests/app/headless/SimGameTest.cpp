// `dronerun sim` on the game's own content: the summary of every level won by the auto bot, the
// level sequence's loop, saves carried from run to run, seeded runs repeating exactly, traces,
// the other bots, input scripts and the time limit.

#include "app/headless/SimRunner.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The base every test starts from and then adjusts. The in-memory save carries nothing from one
// run to the next, the fixed seed makes a result repeatable, and json gives output that Play can
// parse as one document.
SimOptions Sim(int level) {
    SimOptions options;
    options.level = level;
    options.bot = BotKind::Auto;
    options.savePath = ":memory:";
    options.seed = 7u;
    options.json = true;
    return options;
}

// The summary and exit code of a run, as `dronerun sim` prints them.
struct SimRun {
    // Starts at a value no test expects. After a run, 0 means the simulation itself worked, even
    // if the level was lost or ran out of time; how the play ended is in the summary's outcome.
    int exitCode = -1;
    json summary;
    std::string err;
};

SimRun Play(const SimOptions& options) {
    std::ostringstream out;
    std::ostringstream err;
    SimRun run;
    run.exitCode = SimRunner(options).Run(out, err);
    run.err = err.str();
    // A run that fails before playing prints nothing, and json::parse throws on empty text. The
    // summary then stays null, which the test of a missing input script checks.
    if (!out.str().empty()) {
        run.summary = json::parse(out.str());
    }
    return run;
}

// Only makes up a name and creates no file. The counter gives each call its own path within the
// process and the process id separates processes, so two traces never share a file. The caller
// removes what gets written there.
std::string TempPath(const std::string& name) {
    static int count = 0;
    return testing::TempDir() + "sim-" + std::to_string(getpid()) + "-" + std::to_string(++count) + "-" +
           name;
}

// Parses each line as a document of its own. A file that cannot be opened gives an empty list
// rather than an error, so a test that reads the first or last line has to check the size before.
std::vector<json> ReadLines(const std::string& path) {
    std::vector<json> lines;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

} // namespace

TEST(SimGameTest, TheAutoBotWinsEveryLevelAndTheSequenceLoops) {
    struct Case {
        int level;
        int index;
    };
    std::vector<Case> cases;
    // The first eleven levels map straight to their index. From level 12 on, the sequence repeats
    // its last eight entries, indices 3 to 10: level 12 is back at index 3, and so is level 20,
    // eight levels later.
    for (int level = 1; level <= 11; ++level) {
        cases.push_back({level, level - 1});
    }
    cases.push_back({12, 3});
    cases.push_back({20, 3});
    for (const Case& c : cases) {
        SimRun run = Play(Sim(c.level));
        ASSERT_EQ(run.exitCode, 0) << "level " << c.level << ": " << run.err;
        const json& s = run.summary;
        EXPECT_EQ(s["level"], c.level);
        EXPECT_EQ(s["levelIndex"], c.index) << "level " << c.level;
        EXPECT_EQ(s["outcome"], "success") << "level " << c.level << ": " << s.dump();
        EXPECT_GE(s["reward"].get<int>(), 1) << "level " << c.level << ": " << s.dump();
        // At least, not exactly: money may also come in beside the reward.
        EXPECT_GE(s["moneyAfter"].get<int>(), s["moneyBefore"].get<int>() + s["reward"].get<int>());
        // A win on the phone advances the saved level.
        EXPECT_EQ(s["savedLevel"], c.level + 1);
        EXPECT_GE(s["multiplier"].get<int>(), 0);
        EXPECT_GE(s["droneLevel"].get<int>(), 0);
        EXPECT_GT(s["frames"].get<int>(), 0);
        // Simulated time advances by 1/60 s a frame whatever the machine's speed, so 300 frames
        // are 5 s.
        EXPECT_NEAR(s["simSeconds"].get<double>(), s["frames"].get<int>() / 60.0, 1e-6);
        EXPECT_GT(s["wallSeconds"].get<double>(), 0.0);
    }
}

TEST(SimGameTest, TheSummaryHasEveryFieldInOrder) {
    SimRun run = Play(Sim(1));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> keys;
    for (const auto& [key, value] : run.summary.items()) {
        keys.push_back(key);
    }
    // The parser sorts keys, so compare as sets; the order on the line is checked below.
    EXPECT_THAT(keys, testing::UnorderedElementsAre("level", "levelIndex", "outcome", "reward", "multiplier",
                                                    "droneLevel", "weaponLevel", "moneyBefore", "moneyAfter",
                                                    "savedLevel", "doorsPassed", "wallsBurst", "simSeconds",
                                                    "frames", "wallSeconds"));
    // A default summary is printed without playing, so its start values are known: index -1 and a
    // timeout. Checking how the line begins and ends as text shows what the parsed object above
    // cannot, namely the order. This compact form has no space after a colon.
    std::string line = SimRunner::SummaryJson(SimSummary(), true);
    EXPECT_THAT(line,
                testing::StartsWith("{\"level\":0,\"levelIndex\":-1,\"outcome\":\"timeout\",\"reward\":0,"));
    EXPECT_THAT(line, testing::HasSubstr("\"frames\":0,\"wallSeconds\":0.0}"));
}

TEST(SimGameTest, ASecondRunOnTheSameSaveStartsWhereTheFirstLeftOff) {
    const std::string save = TempPath("save.db");
    SimOptions first = Sim(2);
    first.savePath = save;
    SimRun one = Play(first);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(one.summary["outcome"], "success");
    EXPECT_EQ(one.summary["moneyBefore"], 0);

    SimOptions second = Sim(2);
    // With no level asked for, the run takes it from the save: the first run won level 2 and
    // stored 3, so this one plays level 3 at index 2.
    second.level.reset();
    second.savePath = save;
    SimRun two = Play(second);
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(two.summary["level"], one.summary["savedLevel"]);
    EXPECT_EQ(two.summary["level"], 3);
    EXPECT_EQ(two.summary["levelIndex"], 2);
    EXPECT_EQ(two.summary["moneyBefore"], one.summary["moneyAfter"]);

    // In the editor the level number does not advance, and money is still kept.
    SimOptions editor = Sim(5);
    editor.savePath = save;
    editor.platform = PlatformChoice::Editor;
    SimRun three = Play(editor);
    ASSERT_EQ(three.exitCode, 0) << three.err;
    EXPECT_EQ(three.summary["moneyBefore"], two.summary["moneyAfter"]);
    // Level 5 was asked for and played, yet the stored level is still the one the second run left.
    EXPECT_EQ(three.summary["savedLevel"], two.summary["savedLevel"]);
    fs::remove(save);
    // SQLite can keep these two files beside a database. fs::remove only returns false when a file
    // does not exist, so it does not matter whether they were made.
    fs::remove(save + "-wal");
    fs::remove(save + "-shm");
}

TEST(SimGameTest, SeededRunsRepeatExactly) {
    SimOptions a = Sim(4);
    a.traceFile = TempPath("a.jsonl");
    // Copied whole, so the two runs differ in nothing but the path of their trace.
    SimOptions b = a;
    b.traceFile = TempPath("b.jsonl");
    SimRun one = Play(a);
    SimRun two = Play(b);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(two.exitCode, 0) << two.err;
    // Wall time is measured on the real clock and differs between runs; every other field must
    // match.
    one.summary.erase("wallSeconds");
    two.summary.erase("wallSeconds");
    EXPECT_EQ(one.summary, two.summary);
    // Comparing frame by frame also catches runs that drift apart and still end with the same
    // summary.
    EXPECT_EQ(ReadLines(*a.traceFile), ReadLines(*b.traceFile));
    fs::remove(*a.traceFile);
    fs::remove(*b.traceFile);
}

TEST(SimGameTest, TheTraceHasALinePerFrameAndTellsThePlay) {
    SimOptions options = Sim(3);
    options.traceFile = TempPath("trace.jsonl");
    SimRun run = Play(options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> lines = ReadLines(*options.traceFile);
    // Frames count from 1 and each writes one line, so lines[i] holds frame i + 1.
    ASSERT_EQ(static_cast<int>(lines.size()), run.summary["frames"].get<int>());
    EXPECT_EQ(lines.front()["frame"], 1);
    EXPECT_EQ(lines.back()["frame"], run.summary["frames"]);
    for (const char* key : {"frame", "t", "timeScale", "state", "pos", "roadX", "inputRoadX", "drone",
                            "weapon", "money", "battery", "endSpeedM", "events"}) {
        EXPECT_TRUE(lines[10].contains(key)) << key;
    }
    // The states follow the play, each entered once, in order.
    std::vector<std::string> states;
    std::vector<std::string> events;
    int doors = 0;
    int bursts = 0;
    int coins = 0;
    for (const json& line : lines) {
        // A state is noted only when it differs from the one before, which folds hundreds of equal
        // lines into one entry. A state entered a second time would be listed twice and fail the
        // comparison below.
        if (states.empty() || states.back() != line["state"]) {
            states.push_back(line["state"]);
        }
        for (const json& event : line["events"]) {
            const std::string type = event["type"];
            doors += type == "door";
            bursts += type == "wallBurst";
            coins += type == "coin";
            // These kinds can come many times or depend on the route flown. What is left are the
            // milestones of the play, whose exact order is checked below.
            if (type != "coin" && type != "levelChange" && type != "door" && type != "wallBurst" &&
                type != "wallHit" && type != "stackDestroyed") {
                events.push_back(type);
            }
        }
    }
    EXPECT_THAT(states, testing::ElementsAre("waiting", "running", "approach", "attack", "finished"));
    EXPECT_THAT(events, testing::ElementsAre("finish", "attack", "bonusEnd", "success"));
    EXPECT_EQ(doors, run.summary["doorsPassed"]);
    EXPECT_EQ(bursts, run.summary["wallsBurst"]);
    // One coin event stands for one unit of money, so the number of events equals the change in
    // money over the run.
    EXPECT_EQ(coins, run.summary["moneyAfter"].get<int>() - run.summary["moneyBefore"].get<int>());
    fs::remove(*options.traceFile);
}

TEST(SimGameTest, WithoutTheStartPressNothingMovesUntilTheTimeLimit) {
    SimOptions options = Sim(1);
    options.noStart = true;
    // At 60 frames a second the limit falls after 300 frames.
    options.seconds = 5.0;
    options.traceFile = TempPath("idle.jsonl");
    SimRun run = Play(options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.summary["outcome"], "timeout");
    EXPECT_EQ(run.summary["frames"], 300);
    EXPECT_EQ(run.summary["doorsPassed"], 0);
    std::vector<json> lines = ReadLines(*options.traceFile);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["state"], "waiting");
    EXPECT_EQ(lines.back()["pos"], lines.front()["pos"]);
    fs::remove(*options.traceFile);
}

TEST(SimGameTest, TheIdleAndStraightBotsFlyTheMiddleOfThePath) {
    for (BotKind bot : {BotKind::Idle, BotKind::Straight}) {
        SimOptions options = Sim(1);
        options.bot = bot;
        options.traceFile = TempPath("middle.jsonl");
        SimRun run = Play(options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Either bot may win or lose; what matters is that the level came to an end by itself.
        EXPECT_NE(run.summary["outcome"], "timeout");
        for (const json& line : ReadLines(*options.traceFile)) {
            ASSERT_EQ(line["inputRoadX"], 0.0) << line.dump();
        }
        fs::remove(*options.traceFile);
    }
}

TEST(SimGameTest, AnInputScriptDrivesTheFinger) {
    const std::string script = TempPath("drag.jsonl");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the run reads it.
    std::ofstream(script) << "{\"t\": 1.0, \"type\": \"down\", \"x\": 540, \"y\": 500}\n"
                             "{\"t\": 1.5, \"type\": \"move\", \"x\": 694.2857, \"y\": 500}\n"
                             "{\"t\": 2.0, \"type\": \"up\", \"x\": 694.2857, \"y\": 500}\n";
    SimOptions options = Sim(1);
    options.bot = BotKind::Idle;
    options.inputFile = script;
    options.seconds = 3.0;
    options.traceFile = TempPath("drag-trace.jsonl");
    SimRun run = Play(options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> lines = ReadLines(*options.traceFile);
    ASSERT_EQ(lines.size(), 180u);
    // A drag of a seventh of the screen asks for one world unit to the right.
    EXPECT_EQ(lines[80]["inputRoadX"], 0.0);
    // The finger moves 694.2857 - 540 = 154.2857 pixels, a seventh of 1080. It lifts at 2.0 s, and
    // the last line, a second later, still holds the full unit, so lifting does not take the
    // request back.
    EXPECT_NEAR(lines.back()["inputRoadX"].get<double>(), 1.0, 1e-3);
    EXPECT_GT(lines.back()["roadX"].get<double>(), 0.9);
    fs::remove(script);
    fs::remove(*options.traceFile);

    // A script that cannot be read ends the run before any play: exit code 1, no summary and the
    // reason on the error stream.
    SimOptions broken = Sim(1);
    broken.inputFile = TempPath("missing.jsonl");
    SimRun failed = Play(broken);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.summary.is_null());
    EXPECT_THAT(failed.err, testing::HasSubstr("cannot read the input script"));
}

TEST(SimGameTest, HitsAndLossesAreToldApartInTheTrace) {
    // Flying straight down the middle meets walls and obstacles; every level lost is told as a
    // wall hit or a destroyed stack, never both, and a run that fails ends with "fail".
    int wallHits = 0;
    int stacksDestroyed = 0;
    for (int level = 1; level <= 11; ++level) {
        SimOptions options = Sim(level);
        options.bot = BotKind::Straight;
        options.traceFile = TempPath("straight.jsonl");
        SimRun run = Play(options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string last;
        for (const json& line : ReadLines(*options.traceFile)) {
            bool hit = false;
            bool destroyed = false;
            bool lost = false;
            for (const json& event : line["events"]) {
                const std::string type = event["type"];
                hit = hit || type == "wallHit";
                destroyed = destroyed || type == "stackDestroyed";
                // A loss is a fail or a change to a lower level, such as from 3 to 2; a change
                // from 2 to 3 is a gain and does not count.
                lost = lost || type == "fail" || (type == "levelChange" && event["to"] < event["from"]);
                // Carried over from frame to frame, so that after the loop it holds the last event
                // of the whole run. Coins are left out, since one may still be recorded after the
                // event that ended the level.
                if (type != "coin") {
                    last = type;
                }
            }
            EXPECT_FALSE(hit && destroyed) << "level " << level << ": " << line.dump();
            if (hit) {
                // Checked in this direction only: a hit must cost something in the same frame,
                // while a loss without a wall hit is allowed.
                EXPECT_TRUE(lost) << "level " << level << ": a wall hit that cost nothing: " << line.dump();
            }
            wallHits += hit;
            stacksDestroyed += destroyed;
        }
        if (run.summary["outcome"] == "fail") {
            EXPECT_EQ(last, "fail") << "level " << level;
        }
        fs::remove(*options.traceFile);
    }
    // Without these totals over all levels, the checks above would also pass if neither event ever
    // appeared.
    EXPECT_GT(wallHits, 0);
    EXPECT_GT(stacksDestroyed, 0);
}

TEST(HeadlessRunnerTest, TheFallbackRunReportsItsProgressAndItsSummary) {
    SimOptions options;
    options.contentDir = DRONERUN_CONTENT_DIR;
    options.savePath = ":memory:";
    options.seconds = 65.0;
    // Never started, the level cannot end before the time limit.
    options.noStart = true;
    SimRunner runner(options);
    std::ostringstream progress;
    // Must be set before Run, which writes to it while playing: one line for each 30 s of game
    // time and a last one when the limit is reached at 65 s, or 65 * 60 = 3900 frames.
    runner.SetProgress(&progress);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runner.Run(out, err), 0) << err.str();
    EXPECT_EQ(progress.str(), "dronerun: 30 s of game time played (1800 frames)\n"
                              "dronerun: 60 s of game time played (3600 frames)\n"
                              "dronerun: 65 s of game time played (3900 frames)\n");
    // The json option is left at its default here, and this form of the summary has a space after
    // the colon, unlike the compact one.
    EXPECT_THAT(out.str(), testing::HasSubstr("\"frames\": 3900"));
}
