// `dronerun shot` and `dronerun play` on what goes wrong: every fault is one line and exit code 1.

#include "app/headless/ShotRunner.h"

#include "app/desktop/SdlOffscreenContext.h"
#include "app/headless/SimRunner.h"
#include "app/render/OffscreenRenderer.h"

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

// Working settings that the tests below copy and then break in one place. At 0.0 s one frame is
// enough to reach the moment, so a run stays short.
ShotOptions FixtureShot(const std::string& out) {
    ShotOptions options;
    options.contentDir = DRONERUN_SOURCE_DIR "/tests/app/fixtures/render";
    options.level = 0;
    options.at = 0.0;
    options.outFile = out;
    options.size = {90, 160};
    return options;
}

// Runs one shot with a renderer of its own and returns the exit code. `err` is overwritten with
// what the run wrote to its error stream, while its ordinary messages are dropped.
int RunShot(const ShotOptions& options, std::string& err) {
    std::ostringstream out;
    std::ostringstream errors;
    OffscreenRenderer renderer(SdlOffscreenContext::Make(), options.fontPath);
    int code = ShotRunner(options, renderer).Run(out, errors);
    err = errors.str();
    return code;
}

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed text
// comparison in the caller.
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
    // 0.51 s at 60 frames a second is 30.6 frames, rounded up to 31 so that the moment is reached.
    // A whole quotient, such as 1.0 / 0.1, must not gain an extra frame.
    EXPECT_EQ(ShotRunner::FramesFor(0.51, 1.0 / 60.0), 31);
    EXPECT_EQ(ShotRunner::FramesFor(1.0, 0.1), 10);
}

TEST(ShotRunnerTest, FaultsAreReportedInOneLineNamingWhatFailed) {
    // The process id keeps test processes that run side by side from writing the same file.
    std::string out = testing::TempDir() + "shot-" + std::to_string(getpid()) + ".png";
    struct Case {
        std::string what;
        ShotOptions options;
        std::string message;
    };
    ShotOptions badFont = FixtureShot(out);
    badFont.fontPath = "/nonexistent/font.ttf";
    ShotOptions badFolder = FixtureShot("/nonexistent/folder/shot.png");
    ShotOptions noScenes = FixtureShot(out);
    noScenes.contentDir = DRONERUN_SOURCE_DIR "/tests/app/fixtures";
    for (const Case& c : {Case{"font", badFont, "/nonexistent/font.ttf"},
                          Case{"folder", badFolder, "/nonexistent/folder/shot.png: cannot write"},
                          Case{"scenes", noScenes, "no scenes listed"}}) {
        std::string err;
        EXPECT_EQ(RunShot(c.options, err), 1) << c.what;
        EXPECT_THAT(err, testing::HasSubstr(c.message)) << c.what;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    }
    // The unbroken settings must succeed, which shows that the faults above come from the one
    // changed field.
    std::string err;
    EXPECT_EQ(RunShot(FixtureShot(out), err), 0) << err;
    std::filesystem::remove(out);
}

TEST(PlayCommandTest, WithoutADisplayPlayRunsTheGameHeadlessAndSaysSoInOneLine) {
    std::string base = testing::TempDir() + "play-" + std::to_string(getpid());
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(DRONERUN_EXECUTABLE) +
                          " play --save :memory: >" + base + ".out 2>" + base + ".err </dev/null";
    // The call returns only after the command has ended, so the .err file is complete when it is
    // read.
    std::system(command.c_str());
    std::string err = ReadFile(base + ".err");
    EXPECT_THAT(err,
                testing::StartsWith("dronerun: no display (no X server or Wayland); the auto bot plays a "
                                    "level headless instead\n"));
    std::filesystem::remove(base + ".out");
    std::filesystem::remove(base + ".err");
}
