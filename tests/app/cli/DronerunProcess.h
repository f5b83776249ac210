#pragma once
// Runs the built dronerun program as a whole process, as a player's shell would, and keeps what
// it printed.

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// `args` is pasted into a shell command line, so tests quote what needs it; `environment` (such
// as "LD_DEBUG=files") goes before the program, and `program` names another copy of it.
inline ProcessResult RunDronerun(const std::string& args, const std::string& environment = "",
                                 const std::string& program = DRONERUN_EXECUTABLE) {
    // Tests run in parallel, here and in other build trees, so each run gets files of its own.
    static int runCount = 0;
    std::string base = testing::TempDir() + "dronerun_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid()) + "_" + std::to_string(++runCount);
    std::string command =
        environment + " " + program + " " + args + " >" + base + ".out 2>" + base + ".err </dev/null";
    int status = std::system(command.c_str());
    ProcessResult run;
    if (status != -1 && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = ReadFile(base + ".out");
    run.err = ReadFile(base + ".err");
    return run;
}
