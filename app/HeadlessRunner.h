#pragma once
// Runs the game without a window: builds a World from the command line, loads the first scene
// of the build list and steps fixed frames faster than real time, then prints a JSON summary.
// This is the driver behind `dronerun sim`; the game's bots and summary fields build on it.

#include <iosfwd>

#include "app/CommandLine.h"

class World;
struct WorldOptions;

class HeadlessRunner {
public:
    explicit HeadlessRunner(const CommandLine& commandLine);

    // The World options the command line asks for (content root, save, platform, seed, dt).
    static WorldOptions OptionsFor(const CommandLine& commandLine);

    // Returns the process exit code: 0 when the run completed, 1 when the scene could not load.
    int Run(std::ostream& out, std::ostream& err);

private:
    const CommandLine& commandLine_;
};
