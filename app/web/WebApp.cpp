/*
 * Drives one game session from the calls of a browser page. Open has to succeed before RunFrame,
 * as it makes the collector and the renderer. Finger and SetPaused queue pointer events, which the
 * next RunFrame hands to the World before it steps, draws and reports new saves to the page. The
 * letterbox that UpdateSizes refreshes serves both directions: Finger maps CSS pixels to logical
 * ones, StateJson maps back. RunFrame also gathers the timings StateJson gives out.
 */
#include "app/web/WebApp.h"

#include "app/frame/SceneCollector.h"
#include "app/frame/SplineRoadSource.h"
#include "app/headless/Bot.h"
#include "app/headless/GameSession.h"
#include "app/headless/SimRunner.h"
#include "app/headless/Trace.h"
#include "app/render/GlRenderer.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "platform/audio/AudioSystem.h"
#include "template/DataManager.h"
#include "template/GameManager.h"

#include <algorithm>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

using TamberTemplate::DataManager;
using TamberTemplate::GameManager;

// The hook is optional: a page that has not set Module.dronerunSaved simply is not told.
EM_JS(void, dronerun_page_saved, (), {
    if (Module.dronerunSaved) {
        Module.dronerunSaved();
    }
});

namespace {

// Any name but "straight" gives the auto bot, a misspelt one too. An empty name never gets here,
// as the constructor then makes no bot.
BotKind BotNamed(const std::string& name) {
    return name == "straight" ? BotKind::Straight : BotKind::Auto;
}

} // namespace

WebApp::WebApp(Options options) : options_(std::move(options)) {
    // vibration_ is handed over by address; it is declared before session_, so it is destroyed
    // after it.
    session_ = std::make_unique<GameSession>(options_.play, &vibration_);
    if (!options_.bot.empty()) {
        bot_ = Bot::Make(BotNamed(options_.bot));
    }
}

WebApp::~WebApp() {
    // The World lets go of the page's devices while the session is still alive, and the renderer
    // goes before the atlas it was built on.
    if (AudioSystem* audio = session_->world().GetSystem<AudioSystem>()) {
        audio->SetDevice(nullptr);
    }
    session_->world().haptics().SetDevice(nullptr);
    renderer_.reset();
}

bool WebApp::Open(std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = false;
    // The game draws its own edges; the browser's multisampling would cost a phone fill rate.
    attributes.antialias = false;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(options_.canvas.c_str(), &attributes);
    if (context <= 0) {
        error = "this browser has no WebGL 2";
        return false;
    }
    // GL calls go to the current context, so this has to come before the renderer's Init.
    emscripten_webgl_make_context_current(context);

    // The glyphs bake here, before the first frame: there is no second thread to bake on.
    if (!atlas_.Load(options_.fontFile, error)) {
        return false;
    }
    collector_ = std::make_unique<SceneCollector>(atlas_);
    collector_->AddRoadSource(SplineRoadSource::Make());
    renderer_ = std::make_unique<GlRenderer>(atlas_);
    if (!renderer_->Init(error)) {
        error = "cannot draw: " + error;
        return false;
    }
    // Attached before Start, so the first scene already has a device to sound through.
    session_->world().System<AudioSystem>().SetDevice(&audio_);
    std::ostringstream why;
    if (!session_->Start(why)) {
        error = why.str();
        return false;
    }
    // A finger may arrive before the first frame, and Finger needs the letterbox by then.
    UpdateSizes();
    return true;
}

// The canvas has two sizes: a CSS box of 400 x 800 may have a drawing buffer of 800 x 1600 on a
// dense screen. Drawing uses the buffer's, the finger the CSS one. Both are read anew each frame,
// so a turned phone or resized window is followed, and the floor of 1 keeps a collapsed canvas
// from giving a size of zero.
void WebApp::UpdateSizes() {
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(options_.canvas.c_str(), &width, &height);
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &cssWidth, &cssHeight);
    drawable_ = Vector2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    cssBox_ =
        Letterbox(session_->world().screenSize(), Vector2(static_cast<float>(std::max(cssWidth, 1.0)),
                                                          static_cast<float>(std::max(cssHeight, 1.0))));
}

// Touches wait in pointerEvents_ until the next RunFrame, and are dropped while paused or while a
// bot plays. fingerDown_ keeps the events paired: a Down is queued only when no finger is down, a
// Move or Up only after an accepted Down, so a drag that began on a bar yields nothing.
void WebApp::Finger(FingerAction action, float x, float y) {
    if (paused_ || bot_) {
        return;
    }
    const Vector2 css(x, y);
    const Vector2 logical = cssBox_.ToLogical(css);
    switch (action) {
    case FingerAction::Down:
        // A press on a bar is no press; once down, the finger may drag past the picture's edge.
        if (!fingerDown_ && cssBox_.Contains(css)) {
            fingerDown_ = true;
            fingerAt_ = logical;
            pointerEvents_.push_back({PointerEventType::Down, logical});
        }
        break;
    case FingerAction::Move:
        if (fingerDown_) {
            // Kept so that SetPaused can lift the finger where it was last seen.
            fingerAt_ = logical;
            pointerEvents_.push_back({PointerEventType::Move, logical});
        }
        break;
    case FingerAction::Up:
        if (fingerDown_) {
            fingerDown_ = false;
            pointerEvents_.push_back({PointerEventType::Up, logical});
        }
        break;
    }
}

void WebApp::SetPaused(bool paused) {
    // A repeated call changes nothing, so the page may report the same visibility twice.
    if (paused == paused_) {
        return;
    }
    if (paused && fingerDown_) {
        // The game must not think the finger stays down through the pause.
        fingerDown_ = false;
        pointerEvents_.push_back({PointerEventType::Up, fingerAt_});
    }
    paused_ = paused;
    audio_.SetPaused(paused);
    // The pause is no frame time of the game's.
    lastFrame_ = -1.0;
}

// `now` is in milliseconds. While paused, the queued events are still delivered and the scene is
// still drawn, but the game does not step and frames_ stands still.
void WebApp::RunFrame(double now) {
    const double started = emscripten_get_now();
    UpdateSizes();
    World& world = session_->world();
    // Events queued before a pause (the lifted finger) still reach the game, at its next frame.
    for (const PointerEvent& e : pointerEvents_) {
        world.Pointer().Push(e);
    }
    pointerEvents_.clear();
    if (!paused_) {
        // The first frame, and the first after a pause, has no earlier time to measure from and
        // counts as a sixtieth of a second, about 16.7 ms.
        const double delta = lastFrame_ < 0.0 ? 1000.0 / 60.0 : now - lastFrame_;
        lastFrame_ = now;
        if (bot_) {
            // The bot's page presses start as the sim does, with a tap on the button's centre.
            Vector2 centre;
            std::string error;
            // The button is looked for only after the game has stepped once, then on each stepped
            // frame until it is found; botStarted_ keeps the tap from being repeated.
            if (!botStarted_ && frames_ > 0 && SimRunner::FindStartButton(world, centre, error)) {
                world.Pointer().Down(centre.x, centre.y);
                world.Pointer().Up(centre.x, centre.y);
                botStarted_ = true;
            }
            bot_->BeforeFrame(world);
        }
        // Milliseconds become seconds, with a floor of 0.1 ms: 20 ms steps 0.02 s, and two calls
        // with the same time step 0.0001 s instead of nothing.
        session_->Step(static_cast<float>(std::max(delta, 0.1)) / 1000.0f);
        observer_.AfterFrame(world);
        ++frames_;
    }
    const double stepped = emscripten_get_now();
    collector_->Collect(world, frame_);
    renderer_->DrawToWindow(frame_, drawable_);
    drawSum_ += emscripten_get_now() - stepped;

    // Comparing counts tells the page once a frame, however many writes the frame made.
    if (world.store().writes() != savesSeen_) {
        savesSeen_ = world.store().writes();
        dronerun_page_saved();
    }
    const double work = emscripten_get_now() - started;
    workMs_ = work;
    workMsWorst_ = std::max(workMsWorst_, work);
    workSum_ += work;
    // Paused frames are counted here too, so this can run ahead of frames_.
    ++workCount_;
}

// Keys come and go with the game: "level" is there only while a GameManager exists, "outcome" only
// once the observer has one. "startButton" is always there, null when no button is found.
std::string WebApp::StateJson() {
    World& world = session_->world();
    TraceFrame trace;
    observer_.Fill(world, trace);
    nlohmann::json state;
    state["frames"] = frames_;
    state["paused"] = paused_;
    state["state"] = trace.state;
    state["roadX"] = trace.roadX;
    state["inputRoadX"] = trace.inputRoadX;
    state["money"] = trace.money;
    if (GameManager* game = GameManager::instance.Get()) {
        state["level"] = game->level;
        // Replaces the observer's figure with the game's own.
        state["money"] = game->money;
    }
    state["savedLevel"] =
        world.store().GetInt(DataManager::instance ? DataManager::instance->LEVEL_DATA : "level", 1);
    state["saves"] = world.store().writes();
    state["persistent"] = world.store().persistent();
    if (observer_.outcome()) {
        state["outcome"] = *observer_.outcome() ? "success" : "fail";
    }
    state["coinsInFlight"] = observer_.CoinsInFlight();
    state["pulses"] = vibration_.pulses();
    Vector2 centre;
    std::string error;
    if (SimRunner::FindStartButton(world, centre, error)) {
        // In CSS pixels, the space Finger takes, so a script can press the button at this point.
        const Vector2 css = cssBox_.ToWindow(centre);
        state["startButton"] = {css.x, css.y};
    } else {
        state["startButton"] = nullptr;
    }
    state["drawable"] = {drawable_.x, drawable_.y};
    state["workMs"] = workMs_;
    // Totals: a reader takes the difference between two readings for the frames between them.
    state["workMsTotal"] = workSum_;
    state["workFrames"] = workCount_;
    state["drawMsTotal"] = drawSum_;
    state["workMsWorst"] = workMsWorst_;
    return state.dump();
}
