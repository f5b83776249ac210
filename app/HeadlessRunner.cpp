/*
 * Plays a session for the number of seconds on the command line, then writes a JSON summary to
 * `out`. The frames run either in one call or, when a progress stream is set, one by one with
 * reports between them.
 */
#include "app/HeadlessRunner.h"

#include "app/GameSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

// Only a reference is kept, so the command line must outlive the runner.
HeadlessRunner::HeadlessRunner(const CommandLine& commandLine) : commandLine_(commandLine) {}

int HeadlessRunner::Run(std::ostream& out, std::ostream& err) {
    // Started before the session, so wallSeconds includes loading the scene.
    auto wallStart = std::chrono::steady_clock::now();
    GameSession session(commandLine_);
    if (!session.Start(err)) {
        return 1;
    }
    World& world = session.world();
    const float seconds = static_cast<float>(commandLine_.seconds);
    if (progress_ == nullptr) {
        session.StepSeconds(seconds);
    } else {
        // Frame by frame, as StepSeconds counts them, with a line at every whole slice.
        const float dt = world.options().frameTime;
        // The small subtraction keeps float noise from adding a frame: 60.00001 still gives 60.
        const int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
        // At 60 frames a second a slice is 1800 frames. The minimum of 1 prevents a modulo by zero
        // when frames are very long.
        const int slice = std::max(1, static_cast<int>(std::lround(PROGRESS_SECONDS / dt)));
        for (int frame = 1; frame <= frames; ++frame) {
            session.Step();
            if (frame % slice == 0 || frame == frames) {
                *progress_ << "dronerun: " << std::lround(world.time().sceneTime)
                           << " s of game time played (" << world.time().frameCount << " frames)\n";
            }
        }
    }
    double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    nlohmann::json summary = {
        {"scene", world.activeSceneName()},
        {"frames", world.time().frameCount},
        {"simSeconds", world.time().sceneTime},
        {"wallSeconds", wallSeconds},
    };
    out << (commandLine_.json ? summary.dump() : summary.dump(2)) << '\n';
    return 0;
}
