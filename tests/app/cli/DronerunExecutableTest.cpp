#include "app/cli/DronerunProcess.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(DronerunExecutableTest, BadInputGivesOneLineOnStderrAndExitCodeTwo) {
    for (const char* args :
         {"--level abc", "sim --bot", "jump", "play --json", "shot --level 1", "sim --input /tmp",
          "sim --input /no/such/script.jsonl", "sim --dt 1e-9", "shot --level 1 --at 1e12 --out x.png"}) {
        ProcessResult run = RunDronerun(args);
        EXPECT_EQ(run.exitCode, 2) << args;
        EXPECT_TRUE(run.out.empty()) << args;
        EXPECT_THAT(run.err, testing::StartsWith("dronerun: ")) << args;
        EXPECT_THAT(run.err, testing::EndsWith(" Try 'dronerun --help'.\n")) << args;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
    }
    EXPECT_THAT(RunDronerun("--level abc").err,
                testing::StartsWith("dronerun: --level expects an integer, got \"abc\""));
}

TEST(DronerunExecutableTest, HelpPrintsUsageAndSucceeds) {
    for (const char* args : {"--help", "-h", "help", "sim --help"}) {
        ProcessResult run = RunDronerun(args);
        EXPECT_EQ(run.exitCode, 0) << args;
        EXPECT_THAT(run.out, testing::HasSubstr("dronerun sim")) << args;
        EXPECT_TRUE(run.err.empty()) << args;
    }
}

namespace {

std::string FreshFolder() {
    static int count = 0;
    std::string folder =
        testing::TempDir() + "dronerun_save_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    return folder;
}

} // namespace

// While one game holds a save, a second says so in one line, exits 2 and leaves the file alone;
// a game killed while holding it never blocks the next.
TEST(DronerunExecutableTest, TwoGamesOnOneSaveTheSecondSaysSoAndWritesNothing) {
    const std::string save = FreshFolder() + "/save.db";
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // Idles at the start screen for a day of game time, holding the save.
        execl(DRONERUN_EXECUTABLE, DRONERUN_EXECUTABLE, "sim", "--level", "1", "--no-start", "--seconds",
              "86400", "--save", save.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The save file exists once the first game has the lock and has opened it.
    for (int wait = 0; wait < 500 && access(save.c_str(), F_OK) != 0; ++wait) {
        usleep(10000);
    }
    usleep(200000);
    const std::string before = ReadFile(save);
    ProcessResult second = RunDronerun("sim --level 1 --json --save '" + save + "'");
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_TRUE(second.out.empty());
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_THAT(second.err, testing::HasSubstr("is in use by another running copy of the game"));
    EXPECT_EQ(ReadFile(save), before);

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    ProcessResult third = RunDronerun("sim --level 1 --json --save '" + save + "'");
    EXPECT_EQ(third.exitCode, 0) << third.err;
    EXPECT_THAT(third.out, testing::HasSubstr("\"savedLevel\":2"));
}

// Under a file-size limit nothing can be written: the game says so once and plays on in memory.
TEST(DronerunExecutableTest, AFileSizeLimitNeverKillsTheGame) {
    const std::string folder = FreshFolder();
    ProcessResult seeded = RunDronerun("sim --level 3 --json --save '" + folder + "/save.db'");
    ASSERT_EQ(seeded.exitCode, 0) << seeded.err;
    for (const char* limit : {"0", "16"}) {
        SCOPED_TRACE(limit);
        // Through a pipe, which the limit does not cover, so the game's own output still gets out.
        std::string command = std::string("set -o pipefail; (ulimit -f ") + limit + "; exec " +
                              DRONERUN_EXECUTABLE + " sim --json --save '" + folder +
                              "/save.db') 2>&1 | cat >" + folder + "/out";
        int status = std::system(("bash -c \"" + command + "\"").c_str());
        const std::string out = ReadFile(folder + "/out");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        EXPECT_THAT(out, testing::HasSubstr("\"level\":4")) << "the saved progress shows";
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2)
            << "the summary and one line about the save: " << out;
        EXPECT_THAT(out, testing::HasSubstr("kept in memory only"));
    }
    ProcessResult after = RunDronerun("sim --json --save '" + folder + "/save.db'");
    EXPECT_THAT(after.out, testing::HasSubstr("\"level\":4")) << "nothing was lost or half-written";
}
