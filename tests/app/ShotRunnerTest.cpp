// `dronerun shot` and `dronerun play` on what goes wrong: every fault is one line and exit code 1.

#include "app/ShotRunner.h"

#include "app/SimRunner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds a request that works unchanged, so a test can break one field and know the failure comes
// from that field. The struct is filled directly rather than parsed, which is how level 0 gets in:
// --level accepts nothing below 1.
CommandLine FixtureShot(const std::string& out) {
    CommandLine commandLine;
    commandLine.command = Command::Shot;
    commandLine.contentDir = DRONERUN_SOURCE_DIR "/tests/app/fixtures/render";
    commandLine.level = 0;
    commandLine.at = 0.0;
    commandLine.outFile = out;
    commandLine.size = {90, 160};
    return commandLine;
}

// Normal output is dropped. The error text replaces what err held, so one string can serve several
// runs without mixing their messages.
int RunShot(const CommandLine& commandLine, std::string& err) {
    std::ostringstream out;
    std::ostringstream errors;
    int code = ShotRunner(commandLine).Run(out, errors);
    err = errors.str();
    return code;
}

// A file that cannot be opened gives an empty string, so a run that wrote nothing fails the
// comparison that follows.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(ShotRunnerTest, PlaysEnoughFramesToReachTheMomentAndAtLeastOne) {
    EXPECT_EQ(ShotRunner::FramesFor(0.0, 1.0 / 60.0), 1);
    EXPECT_EQ(ShotRunner::FramesFor(0.5, 1.0 / 60.0), 30);
    // A part frame counts as a whole one: 0.51 s at 60 frames a second is 30.6 frames, so 31 are
    // played. 0.5 s is 30 and gets no extra frame, while time 0 still plays one.
    EXPECT_EQ(ShotRunner::FramesFor(0.51, 1.0 / 60.0), 31);
    EXPECT_EQ(ShotRunner::FramesFor(1.0, 0.1), 10);
}

TEST(ShotRunnerTest, FaultsAreReportedInOneLineNamingWhatFailed) {
    // The process id keeps test processes running at the same time from writing to the same
    // picture.
    std::string out = testing::TempDir() + "shot-" + std::to_string(getpid()) + ".png";
    struct Case {
        std::string what;
        CommandLine commandLine;
        std::string message;
    };
    CommandLine badFont = FixtureShot(out);
    badFont.fontPath = "/nonexistent/font.ttf";
    CommandLine badFolder = FixtureShot("/nonexistent/folder/shot.png");
    CommandLine noScenes = FixtureShot(out);
    // This is the parent of the working content folder, so the folder is found but yields no
    // scenes.
    noScenes.contentDir = DRONERUN_SOURCE_DIR "/tests/app/fixtures";
    for (const Case& c : {Case{"font", badFont, "/nonexistent/font.ttf"},
                          Case{"folder", badFolder, "/nonexistent/folder/shot.png: cannot write"},
                          Case{"scenes", noScenes, "no scenes listed"}}) {
        std::string err;
        EXPECT_EQ(RunShot(c.commandLine, err), 1) << c.what;
        EXPECT_THAT(err, testing::HasSubstr(c.message)) << c.what;
        // Exactly one newline is wanted, so a silent failure is caught as well as a message spread
        // over several lines.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
    std::string err;
    // The unbroken request has to succeed, otherwise the cases above could be failing for a reason
    // they all share.
    EXPECT_EQ(RunShot(FixtureShot(out), err), 0) << err;
    std::filesystem::remove(out);
}

TEST(PlayCommandTest, WithoutADisplayPlayRunsTheGameHeadlessAndSaysSoInOneLine) {
    std::string base = testing::TempDir() + "play-" + std::to_string(getpid());
    // Both display variables are removed for the child alone, so the test gives the same result on
    // a desktop as on a build machine. The save stays in memory and input comes from /dev/null, so
    // the run neither touches a player's progress nor waits for keys.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(DRONERUN_EXECUTABLE) +
                          " play --save :memory: >" + base + ".out 2>" + base + ".err </dev/null";
    std::system(command.c_str());
    std::string err = ReadFile(base + ".err");
    // Only the start is compared, which leaves room for further lines after the notice.
    EXPECT_THAT(err,
                testing::StartsWith("dronerun: no display (no X server or Wayland); the auto bot plays a "
                                    "level headless instead\n"));
    std::filesystem::remove(base + ".out");
    std::filesystem::remove(base + ".err");
}

TEST(HeadlessRunnerTest, TheFallbackRunReportsItsProgressAndItsSummary) {
    CommandLine commandLine;
    commandLine.command = Command::Play;
    commandLine.contentDir = DRONERUN_CONTENT_DIR;
    commandLine.savePath = ":memory:";
    // 65 is not a multiple of 30, so the run also has to report the short stretch after the last
    // full half minute.
    commandLine.seconds = 65.0;
    // Never started, the level cannot end before the time limit.
    commandLine.noStart = true;
    SimRunner runner(commandLine);
    std::ostringstream progress;
    runner.SetProgress(&progress);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runner.Run(out, err), 0) << err.str();
    // The whole text is compared, so a missing or repeated report fails. At the default 1/60 s a
    // frame, 30 s is 1800 frames and 65 s is 3900.
    EXPECT_EQ(progress.str(), "dronerun: 30 s of game time played (1800 frames)\n"
                              "dronerun: 60 s of game time played (3600 frames)\n"
                              "dronerun: 65 s of game time played (3900 frames)\n");
    EXPECT_THAT(out.str(), testing::HasSubstr("\"frames\": 3900"));
}
