#include "app/cli/CommandLine.h"
#include "app/cli/Commands.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <string>

namespace {

// Whatever was thrown, the user sees one line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) must not kill the game: writes past it fail with EFBIG
    // instead, which the save, the trace and the screenshots each report and live through.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        CommandLineResult parsed = ParseCommandLine(argc, argv);
        if (!parsed.Ok()) {
            std::cerr << parsed.error << ". Try 'dronerun --help'.\n";
            return 2;
        }
        if (parsed.commandLine.command == Command::Help) {
            std::cout << UsageText();
            return 0;
        }
        return RunCommand(parsed.commandLine);
    } catch (const std::exception& error) {
        std::cerr << "dronerun: " << OneLine(error.what()) << '\n';
    } catch (...) {
        std::cerr << "dronerun: stopped by an unexpected error\n";
    }
    return 1;
}
