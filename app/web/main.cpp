// The page's program: made by the page's script with the page's choices as arguments
//   --bot auto|straight   a built-in bot plays (test pages only)
//   --memory              the save is kept in memory only (the page could not open storage)
// then it plays one frame per animation frame until the page goes.

#include "app/web/WebApp.h"

#include <emscripten.h>
#include <iostream>
#include <memory>
#include <string>

EM_JS(void, dronerun_page_failed, (const char* message), {
    if (Module.dronerunFailed) {
        Module.dronerunFailed(UTF8ToString(message));
    }
});
EM_JS(void, dronerun_page_started, (), {
    if (Module.dronerunStarted) {
        Module.dronerunStarted();
    }
});

namespace {

std::unique_ptr<WebApp> app;

void Frame(void*) {
    app->RunFrame(emscripten_get_now());
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void dronerun_finger(int action, float x, float y) {
    if (app && action >= 0 && action <= 2) {
        app->Finger(static_cast<WebApp::FingerAction>(action), x, y);
    }
}

EMSCRIPTEN_KEEPALIVE void dronerun_set_paused(int paused) {
    if (app) {
        app->SetPaused(paused != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void dronerun_audio_decode_here(int buffer) {
    if (app) {
        app->audio().DecodeHere(buffer);
    }
}

// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* dronerun_state() {
    static std::string text;
    text = app ? app->StateJson() : "null";
    return text.c_str();
}
}

int main(int argc, char** argv) {
    WebApp::Options options;
    options.play.contentDir = "/content";
    options.play.savePath = "/save/save.db";
    options.fontFile = "/content/fonts/interface.ttf";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bot" && i + 1 < argc) {
            options.bot = argv[++i];
        } else if (arg == "--memory") {
            options.play.savePath = ":memory:";
        }
    }
    try {
        app = std::make_unique<WebApp>(options);
        std::string error;
        if (!app->Open(error)) {
            std::cerr << "dronerun: " << error << '\n';
            dronerun_page_failed(error.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "dronerun: " << error.what() << '\n';
        dronerun_page_failed(error.what());
        return 1;
    }
    dronerun_page_started();
    // The browser's animation frames pace the loop; nothing here sleeps.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
    return 0;
}
