#include "app/Commands.h"

#include <iostream>

int RunCommand(const CommandLine& commandLine) {
    std::cerr << "dronerun: the " << CommandName(commandLine.command)
              << " command is not available in this build yet\n";
    return 1;
}
