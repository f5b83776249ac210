#include "app/HeadlessRunner.h"

#include "app/GameSession.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>

HeadlessRunner::HeadlessRunner(const CommandLine& commandLine) : commandLine_(commandLine) {}

int HeadlessRunner::Run(std::ostream& out, std::ostream& err) {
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
        // In slices, so the progress lines come at whole multiples of the slice.
        for (float done = 0.0f; done < seconds;) {
            float slice = std::min(PROGRESS_SECONDS, seconds - done);
            session.StepSeconds(slice);
            done += slice;
            *progress_ << "dronerun: " << static_cast<int>(done) << " s of game time played ("
                       << world.time().frameCount << " frames)\n";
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
