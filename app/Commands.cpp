/*
 * Runs the command chosen on the command line and returns its result code. Play tries a window
 * first and falls back to the headless bot if there is no display, which may show either in the
 * early check or when the window is opened.
 */
#include "app/Commands.h"

#include "app/DesktopApp.h"
#include "app/ShotRunner.h"
#include "app/SimRunner.h"
#include "app/Validator.h"

#include <iostream>
#include <memory>

namespace {

// Without a display the play command still shows the game working: the bot plays headless.
int PlayHeadless(const CommandLine& commandLine, const std::string& reason) {
    // The notice and the progress go to std::cerr, which keeps them apart from what the runner
    // writes to std::cout.
    std::cerr << "dronerun: " << reason << "; the auto bot plays a level headless instead\n";
    SimRunner runner(commandLine);
    runner.SetProgress(&std::cerr);
    return runner.Run(std::cout, std::cerr);
}

} // namespace

int RunCommand(const CommandLine& commandLine) {
    switch (commandLine.command) {
    case Command::Sim:
        return SimRunner(commandLine).Run(std::cout, std::cerr);
    case Command::Validate:
        return Validator(commandLine.contentDir).Run(std::cout, std::cerr);
    case Command::Play: {
        if (!DesktopApp::DisplayAvailable()) {
            return PlayHeadless(commandLine, "no display (no X server or Wayland)");
        }
        // Held by pointer so that the app can be destroyed before the fallback starts its own
        // game.
        auto app = std::make_unique<DesktopApp>(commandLine);
        std::string reason;
        switch (app->Open(std::cerr, reason)) {
        case DesktopApp::OpenResult::Opened:
            return app->Run();
        case DesktopApp::OpenResult::NoDisplay:
            // The window's game goes first: two runs must not share the save file.
            app.reset();
            return PlayHeadless(commandLine, "no display (" + reason + ")");
        // A failure other than a missing display ends the command with 1 and does not start the
        // headless bot.
        case DesktopApp::OpenResult::Failed:
            return 1;
        }
        return 1;
    }
    case Command::Shot:
        return ShotRunner(commandLine).Run(std::cout, std::cerr);
    default:
        std::cerr << "dronerun: the " << CommandName(commandLine.command)
                  << " command is not available in this build yet\n";
        return 1;
    }
}
