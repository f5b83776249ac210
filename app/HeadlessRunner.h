#pragma once
// Runs the game without a window: a GameSession from the command line, stepped with fixed
// frames faster than real time, then a JSON summary on stdout. This is the driver behind
// `dronerun sim`, and behind `dronerun play` on a machine with no display; the game's bots and
// summary fields build on it.

#include "app/CommandLine.h"

#include <iosfwd>

class HeadlessRunner {
public:
    explicit HeadlessRunner(const CommandLine& commandLine);

    // With a progress stream, a line is written there every PROGRESS_SECONDS of game time, so
    // a long run shows it is alive.
    void SetProgress(std::ostream* progress) { progress_ = progress; }

    // Returns the process exit code: 0 when the run completed, 1 when the scene could not load.
    int Run(std::ostream& out, std::ostream& err);

    static constexpr float PROGRESS_SECONDS = 30.0f;

private:
    const CommandLine& commandLine_;
    std::ostream* progress_ = nullptr;
};
