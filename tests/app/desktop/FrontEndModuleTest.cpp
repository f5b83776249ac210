// The program loads SDL and OpenGL only through its desktop front end module, and only for the
// commands that draw; without the module those say which file is missing, and the rest play on.

#include "app/cli/DronerunProcess.h"

#include <algorithm>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// What the dynamic loader reports opening (LD_DEBUG=files) in a run of `args`.
std::string LoadedFiles(const std::string& args, ProcessResult& run) {
    run = RunDronerun(args, "LD_DEBUG=files SDL_VIDEODRIVER=offscreen");
    return run.err;
}

} // namespace

TEST(FrontEndModuleTest, OnlyTheCommandsThatDrawLoadSdlAndOpenGl) {
    const std::string scratch = testing::TempDir() + "front_end_" + std::to_string(getpid());
    const std::string shot = scratch + ".png";
    struct Case {
        std::string args;
        bool draws;
    };
    for (const Case& command :
         {Case{"--help", false}, Case{"sim --level 1 --bot auto --save :memory: --seed 1", false},
          Case{"validate", false}, Case{"balance --levels 1 --runs 1 --out " + scratch, false},
          Case{"shot --level 1 --at 0 --out " + shot, true}}) {
        SCOPED_TRACE(command.args);
        ProcessResult run;
        const std::string loaded = LoadedFiles(command.args, run);
        EXPECT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
        // The loader's own report is there either way, so an absence below means something.
        EXPECT_THAT(loaded, testing::HasSubstr("file=libc.so"));
        for (const char* library : {"libSDL2", "libOpenGL", "libGL", "dronerun-desktop.so"}) {
            EXPECT_EQ(loaded.find(std::string("file=") + library) != std::string::npos ||
                          loaded.find(std::string("/") + library) != std::string::npos,
                      command.draws)
                << library;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::filesystem::remove(shot);
    std::filesystem::remove_all(scratch);
}

// A copy of the program with no module beside it (an install missing the file): play and shot
// name the file they looked for, while sim plays as ever.
TEST(FrontEndModuleTest, WithoutTheModuleTheCommandsThatDrawNameItAndTheRestPlay) {
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("front_end_missing_" + std::to_string(getpid())) / "bin";
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "dronerun";
    std::filesystem::copy_file(DRONERUN_EXECUTABLE, copy, std::filesystem::copy_options::overwrite_existing);
    const std::string missing = (folder.parent_path() / "lib" / "dronerun" / "dronerun-desktop.so").string();

    for (const char* args : {"shot --level 1 --at 0 --out never.png", "play --level 1 --save :memory:"}) {
        SCOPED_TRACE(args);
        ProcessResult run = RunDronerun(args, "DISPLAY=:0", copy.string());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, testing::StartsWith("dronerun: the desktop front end"));
        EXPECT_THAT(run.err, testing::HasSubstr(missing + " is missing"));
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    ProcessResult sim = RunDronerun("sim --level 1 --bot auto --json --save :memory:", "", copy.string());
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    EXPECT_THAT(sim.out, testing::HasSubstr("\"outcome\":\"success\""));

    // A file that is there but is no module of this program is named with the loader's reason.
    for (const std::string& module :
         {std::string(DRONERUN_SOURCE_DIR "/content/scenes/index.json"), (folder / "no-such.so").string()}) {
        ProcessResult run =
            RunDronerun("shot --level 1 --at 0 --out never.png", "DRONERUN_FRONT_END=" + module);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err,
                    testing::StartsWith("dronerun: cannot load the desktop front end " + module + ": "));
    }
    std::filesystem::remove_all(folder.parent_path());
}
