#include "app/Commands.h"

#include <iostream>

#include "app/HeadlessRunner.h"

int RunCommand(const CommandLine& commandLine) {
    switch (commandLine.command) {
    case Command::Sim:
        return HeadlessRunner(commandLine).Run(std::cout, std::cerr);
    case Command::Play:
        std::cerr << "dronerun: this build has no desktop front end yet; playing the game headless\n";
        return HeadlessRunner(commandLine).Run(std::cout, std::cerr);
    default:
        std::cerr << "dronerun: the " << CommandName(commandLine.command)
                  << " command is not available in this build yet\n";
        return 1;
    }
}
