// The desktop front end module's entry (see app/headless/FrontEnd.h): the window for `play`,
// the off-screen context for `shot`.

#include "app/desktop/DesktopApp.h"
#include "app/desktop/SdlOffscreenContext.h"
#include "app/headless/FrontEnd.h"
#include "app/render/OffscreenRenderer.h"

#include <iostream>
#include <memory>
#include <random>

namespace {

int Play(const PlayOptions& options, std::string& reason) {
    PlayOptions play = options;
    if (play.record && !play.replay && !play.seed) {
        // The game's draws must be known to be replayed: a run nobody seeded draws its seed here.
        play.seed = std::random_device{}();
    }
    auto app = std::make_unique<DesktopApp>(play);
    switch (app->Open(std::cerr, reason)) {
    case DesktopApp::OpenResult::Opened:
        return app->Run();
    case DesktopApp::OpenResult::NoDisplay:
        // The window's game goes before the caller plays headless: two runs must not share the
        // save file.
        return FrontEnd::NO_DISPLAY;
    case DesktopApp::OpenResult::Failed:
        return 1;
    }
    return 1;
}

int Shot(ShotOptions options) {
    OffscreenRenderer renderer(SdlOffscreenContext::Make(), options.fontPath);
    return ShotRunner(std::move(options), renderer).Run(std::cout, std::cerr);
}

constexpr FrontEnd DESKTOP{FrontEnd::INTERFACE, sizeof(PlayOptions), sizeof(ShotOptions), Play, Shot};

} // namespace

extern "C" __attribute__((visibility("default"))) const FrontEnd* dronerun_front_end() {
    return &DESKTOP;
}
