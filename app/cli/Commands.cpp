#include "app/cli/Commands.h"

#include "app/cli/HeapRoom.h"
#include "app/cli/RunArena.h"
#include "app/headless/BalanceRunner.h"
#include "app/headless/ReplayPlayback.h"
#include "app/headless/ShotRunner.h"
#include "app/headless/SimRunner.h"
#include "app/headless/Validator.h"

#if DRONERUN_HAS_DESKTOP
#include "app/cli/FrontEndModule.h"
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A bad replay is bad input: one line and exit code 2, before anything plays.
constexpr int BAD_INPUT = 2;

// The replay the command line names, read and checked against the content; null (and `failed`
// set, with the line on stderr) when it cannot be played. A replay of other content plays after
// a note saying so.
std::shared_ptr<const Replay> LoadReplay(const CommandLine& commandLine, bool& failed) {
    failed = false;
    if (!commandLine.replayFile) {
        return nullptr;
    }
    auto replay = std::make_shared<Replay>();
    std::string error;
    std::string note;
    if (!ReplayPlayback::Open(*commandLine.replayFile, commandLine.contentDir, *replay, error, note)) {
        std::cerr << "dronerun: " << error << '\n';
        failed = true;
        return nullptr;
    }
    if (commandLine.command == Command::Shot && commandLine.at &&
        *commandLine.at > replay->Seconds() + 1e-6) {
        std::cerr << "dronerun: --at " << *commandLine.at << " is past the end of " << *commandLine.replayFile
                  << " (" << replay->Seconds() << " s)\n";
        failed = true;
        return nullptr;
    }
    if (!note.empty()) {
        std::cerr << "dronerun: note: " << note << '\n';
    }
    return replay;
}

// Without a display the play command still shows the game working: the bot plays headless.
int PlayHeadless(const CommandLine& commandLine, const std::string& reason) {
    std::cerr << "dronerun: " << reason << "; the auto bot plays a level headless instead"
              << (commandLine.watch ? " (--watch needs the window)" : "") << '\n';
    SimRunner runner(commandLine.Sim());
    runner.SetProgress(&std::cerr);
    return runner.Run(std::cout, std::cerr);
}

#if DRONERUN_HAS_DESKTOP
// Whether the environment names an X server or a Wayland compositor to open windows on.
bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

// The front end module, or null after saying on stderr why it cannot be had.
const FrontEnd* LoadFrontEnd() {
    std::string error;
    const FrontEnd* frontEnd = FrontEndModule::Load(error);
    if (frontEnd == nullptr) {
        std::cerr << "dronerun: " << error << '\n';
    }
    return frontEnd;
}
#endif

int Play(const CommandLine& commandLine) {
    bool failed = false;
    std::shared_ptr<const Replay> replay = LoadReplay(commandLine, failed);
    if (failed) {
        return BAD_INPUT;
    }
#if DRONERUN_HAS_DESKTOP
    if (!DisplayNamed()) {
        if (replay) {
            std::cerr << "dronerun: no display (no X server or Wayland) to show the replay on; try dronerun "
                         "sim --replay\n";
            return 1;
        }
        return PlayHeadless(commandLine, "no display (no X server or Wayland)");
    }
    const FrontEnd* frontEnd = LoadFrontEnd();
    if (frontEnd == nullptr) {
        return 1;
    }
    PlayOptions play = commandLine.Play();
    play.replay = replay;
    std::string reason;
    int result = frontEnd->play(play, reason);
    if (result == FrontEnd::NO_DISPLAY) {
        return PlayHeadless(commandLine, "no display (" + reason + ")");
    }
    return result;
#else
    return PlayHeadless(commandLine, "this build has no window (built without the desktop front end)");
#endif
}

int Shot(const CommandLine& commandLine) {
    // A bad replay is named as bad input by every build, drawing or not.
    bool failed = false;
    std::shared_ptr<const Replay> replay = LoadReplay(commandLine, failed);
    if (failed) {
        return BAD_INPUT;
    }
#if DRONERUN_HAS_DESKTOP
    const FrontEnd* frontEnd = LoadFrontEnd();
    if (frontEnd == nullptr) {
        return 1;
    }
    ShotOptions shot = commandLine.Shot();
    shot.replay = replay;
    return frontEnd->shot(std::move(shot));
#else
    std::cerr
        << "dronerun: this build draws nothing (built without the desktop front end), so it has no shot\n";
    return 1;
#endif
}

// An input script must be a file that can be read now: a folder would play as an empty script.
// "" when it is, else why not.
std::string InputFileFault(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) != 0)) {
        return std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
    }
    return "";
}

int Sim(const CommandLine& commandLine) {
    if (commandLine.inputFile) {
        if (std::string fault = InputFileFault(*commandLine.inputFile); !fault.empty()) {
            std::cerr << "dronerun: --input expects a readable file, and '" << *commandLine.inputFile
                      << "' is not: " << fault << ". Try 'dronerun --help'.\n";
            return 2;
        }
    }
    bool failed = false;
    SimOptions sim = commandLine.Sim();
    sim.replay = LoadReplay(commandLine, failed);
    if (failed) {
        return BAD_INPUT;
    }
    // One run, then the process ends: its objects come from an arena never handed back (not for
    // a replay, which builds the level again at each restart), and the heap the C library still
    // serves grows in large pages.
    if (!sim.replay) {
        RunArena::Start();
    }
    HeapRoom::MakeRoom();
    SimRunner runner(std::move(sim));
    runner.SetProcessEndsAfter(true);
    return runner.Run(std::cout, std::cerr);
}

} // namespace

int RunCommand(const CommandLine& commandLine) {
    switch (commandLine.command) {
    case Command::Sim:
        return Sim(commandLine);
    case Command::Validate:
        return Validator(commandLine.contentDir).Run(std::cout, std::cerr);
    case Command::Play:
        return Play(commandLine);
    case Command::Shot:
        return Shot(commandLine);
    case Command::Balance:
        return BalanceRunner(commandLine.Balance()).Run(std::cout, std::cerr);
    default:
        std::cerr << "dronerun: the " << CommandName(commandLine.command)
                  << " command is not available in this build yet\n";
        return 1;
    }
}
