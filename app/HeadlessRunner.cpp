#include "app/HeadlessRunner.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/World.h"
#include "platform/content/Content.h"

HeadlessRunner::HeadlessRunner(const CommandLine& commandLine) : commandLine_(commandLine) {}

WorldOptions HeadlessRunner::OptionsFor(const CommandLine& commandLine) {
    WorldOptions options;
    options.contentRoot = commandLine.contentDir;
    options.savePath = commandLine.savePath.value_or("");
    options.platform =
        commandLine.platform == PlatformChoice::Editor ? PlatformKind::Editor : PlatformKind::AndroidPlayer;
    options.seed = commandLine.seed;
    options.frameTime = static_cast<float>(commandLine.dt);
    options.screenSize = {static_cast<float>(commandLine.size.width), static_cast<float>(commandLine.size.height)};
    return options;
}

int HeadlessRunner::Run(std::ostream& out, std::ostream& err) {
    auto wallStart = std::chrono::steady_clock::now();
    World world(OptionsFor(commandLine_));
    if (world.content().SceneCount() == 0 || !world.LoadScene(0)) {
        err << "dronerun: cannot start: ";
        if (world.lastLoadErrors().empty()) {
            err << "no scenes listed in " << (world.content().root() / "scenes/index.json").string() << '\n';
        } else {
            err << world.lastLoadErrors().size() << " fault(s) in the scene\n";
        }
        return 1;
    }
    float seconds = static_cast<float>(commandLine_.seconds);
    world.StepSeconds(seconds);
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
