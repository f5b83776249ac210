#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// `args` is pasted into a shell command line, so tests quote what needs it.
ProcessResult RunDronerun(const std::string& args) {
    // Tests run in parallel, here and in other build trees, so each run gets files of its own.
    static int runCount = 0;
    std::string base = testing::TempDir() + "dronerun_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid()) + "_" + std::to_string(++runCount);
    std::string command =
        std::string(DRONERUN_EXECUTABLE) + " " + args + " >" + base + ".out 2>" + base + ".err </dev/null";
    int status = std::system(command.c_str());
    ProcessResult run;
    if (status != -1 && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = ReadFile(base + ".out");
    run.err = ReadFile(base + ".err");
    return run;
}

} // namespace

TEST(DronerunExecutableTest, BadInputGivesOneLineOnStderrAndExitCodeTwo) {
    for (const char* args : {"--level abc", "sim --bot", "jump", "play --json", "shot --level 1"}) {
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
