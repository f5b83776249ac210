#include "app/desktop/DesktopApp.h"

#include "app/desktop/GlDriverWarmUp.h"
#include "app/desktop/PlayTools.h"
#include "app/desktop/ScreenshotPath.h"
#include "app/frame/FrameTimeGraph.h"
#include "app/frame/SceneCollector.h"
#include "app/frame/SplineRoadSource.h"
#include "app/headless/GameSession.h"
#include "app/render/GlProgramCache.h"
#include "app/render/GlRenderer.h"
#include "app/render/OffscreenTarget.h"
#include "platform/Haptics.h"
#include "platform/KeyValueStore.h"
#include "platform/audio/AudioSystem.h"

#include <ctime>
#include <iostream>
#include <optional>
#include <thread>

namespace {

// Without vsync the loop paces itself to this rate rather than spin.
constexpr double PACED_FRAME_SECONDS = 1.0 / 60.0;

DesktopApp::Options OptionsFrom(const PlayOptions& play) {
    DesktopApp::Options options;
    options.fullscreen = play.fullscreen;
    options.fontFile = play.fontPath;
    options.frameStats = play.frameStats;
    options.programCache = GlProgramCache::DefaultFile();
    return options;
}

} // namespace

DesktopApp::DesktopApp(const PlayOptions& play)
    : options_(OptionsFrom(play)), tools_(std::make_unique<PlayTools>(play)) {
    session_ = tools_->MakeSession(&rumble_);
}

DesktopApp::DesktopApp(std::unique_ptr<GameSession> session, Options options)
    : options_(std::move(options)), session_(std::move(session)) {
    session_->world().haptics().SetDevice(&rumble_);
}

DesktopApp::~DesktopApp() {
    TakeContext();
    if (tools_) {
        tools_->Finish(std::cout);
    }
    // The game lets go of the sound card and the motor before either goes.
    DetachDevices();
    // GL objects go while the window's context is still there.
    screenshotTarget_.reset();
    renderer_.reset();
    window_.Close();
    if (eventsStarted_) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

void DesktopApp::SetTools(std::unique_ptr<PlayTools> tools) {
    tools_ = std::move(tools);
}

void DesktopApp::DetachDevices() {
    if (AudioSystem* audio = session_->world().GetSystem<AudioSystem>()) {
        audio->SetDevice(nullptr);
    }
    session_->world().haptics().SetDevice(nullptr);
}

void DesktopApp::AttachDevices() {
    session_->world().haptics().SetDevice(&rumble_);
    if (audio_.isOpen()) {
        session_->world().System<AudioSystem>().SetDevice(&audio_.mixer());
    }
}

DesktopApp::OpenResult DesktopApp::Open(std::ostream& err, std::string& reason) {
    std::filesystem::path font =
        options_.fontFile.empty() ? GlyphAtlas::DefaultFontPath() : options_.fontFile;
    std::string error;
    if (font.empty()) {
        err << "dronerun: no font for the interface text: install DejaVu Sans Bold (Debian: "
               "fonts-dejavu-core) "
               "or give --font FILE\n";
        return OpenResult::Failed;
    }
    // SDL's first init connects to the session bus, and where none is named D-Bus starts its
    // helper by forking. That comes first, while this is the process's only thread: a child
    // forked while another thread is inside the dynamic loader or the allocator can be left
    // waiting on a lock it will never see released. Later inits do not connect again.
    if (!eventsStarted_) {
        eventsStarted_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    }
    // The game reads no typed text, yet SDL's X11 start opens an input method, and Xlib's own
    // parses the locale's whole compose table (thousands of lines, read a character at a time:
    // 10 to 20 ms). An empty table leaves keys as they are. The environment is only written
    // here, while no other thread can be reading it.
    ::setenv("XCOMPOSEFILE", "/dev/null", 1);
    // The font's glyphs are baked while the window, its GL context, the renderer's programs and
    // the sound device come up: none of them needs the glyphs. The atlas is touched by no one
    // else until the join.
    std::string atlasError;
    bool atlasLoaded = false;
    std::jthread baking([&] { atlasLoaded = atlas_.Load(font, atlasError); });
    // A font that cannot be read is the failure to name, whatever else failed beside it.
    auto fontFailed = [&] {
        if (baking.joinable()) {
            baking.join();
        }
        if (!atlasLoaded) {
            err << "dronerun: " << atlasError << '\n';
        }
        return !atlasLoaded;
    };

    // One finger: SDL must not also turn touches into mouse clicks we would have to drop, nor
    // mouse clicks into touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SdlWindow::Options windowOptions;
    windowOptions.logicalSize = session_->world().screenSize();
    windowOptions.size = options_.windowSize;
    windowOptions.fullscreen = options_.fullscreen;
    windowOptions.videoDriver = options_.videoDriver;
    // The driver loads beside SDL's connection to the display (the off-screen driver draws
    // through EGL itself, the dummy one not at all).
    std::optional<GlDriverWarmUp> driver;
    if (options_.videoDriver != "offscreen" && options_.videoDriver != "dummy") {
        driver.emplace();
    }
    if (!window_.Open(windowOptions, error)) {
        if (fontFailed()) {
            return OpenResult::Failed;
        }
        reason = error;
        return OpenResult::NoDisplay;
    }
    if (options_.videoDriver.empty() && SdlWindow::IsHeadlessDriver(SdlWindow::driver())) {
        reason = std::string("SDL found only its ") + SdlWindow::driver() + " video driver";
        window_.Close();
        return fontFailed() ? OpenResult::Failed : OpenResult::NoDisplay;
    }
    // The sound device opens beside the renderer's start, which is GL's alone; the game gets
    // the device before its first scene starts, so a sound playing from the start is heard.
    std::string audioError;
    bool audioOpen = false;
    std::jthread sound;
    if (options_.audio) {
        sound = std::jthread([&] { audioOpen = audio_.Open(audioError); });
    }
    // The renderer reads the atlas at its first frame only: its programs are built while the
    // glyphs may still be baking.
    renderer_ = std::make_unique<GlRenderer>(atlas_);
    renderer_->SetSharpFirstFrame(true);
    renderer_->SetProgramsOnDemand(true);
    const bool drawing = renderer_->Init(error, options_.programCache);
    if (drawing) {
        // The driver compiles each program the first time it draws with it: the first screen's
        // are first drawn on a thread of their own, with the context, while this one
        // starts the game and makes that frame; RunFrame takes the context back to draw it.
        const Letterbox::PixelRect viewport =
            Letterbox::Fit(session_->world().screenSize(), window_.drawableSize());
        window_.ReleaseContext();
        rehearsal_ = std::jthread([this, viewport] {
            window_.MakeCurrent();
            renderer_->Rehearse(viewport);
            window_.ReleaseContext();
        });
    }
    if (sound.joinable()) {
        sound.join();
    }
    if (!drawing) {
        err << "dronerun: cannot draw: " << error << '\n';
        return OpenResult::Failed;
    }
    if (audioOpen) {
        session_->world().System<AudioSystem>().SetDevice(&audio_.mixer());
    } else if (options_.audio) {
        err << "dronerun: no sound device (" << audioError << "); playing without sound\n";
    }
    if (fontFailed()) {
        return OpenResult::Failed;
    }
    collector_ = std::make_unique<SceneCollector>(atlas_);
    collector_->AddRoadSource(SplineRoadSource::Make());
    if (tools_ && !tools_->BeforeStart(*session_, err)) {
        return OpenResult::Failed;
    }
    if (options_.startScene && !session_->Start(err)) {
        return OpenResult::Failed;
    }
    UpdateLetterbox();
    // The store has said why on stderr; the window says it too, where the player looks.
    const KeyValueStore& store = session_->world().store();
    if (store.inUse()) {
        saveNotice_ = "Save open in another game: progress is not kept";
    } else if (!store.persistent() && store.path() != ":memory:") {
        saveNotice_ = "Save cannot be written: progress is not kept";
    }
    noticeSeconds_ = saveNotice_.empty() ? 0.0f : NOTICE_SECONDS;
    open_ = true;
    lastFrame_ = std::chrono::steady_clock::now();
    return OpenResult::Opened;
}

int DesktopApp::Run() {
    while (RunFrame()) {
    }
    if (failed_) {
        return 1;
    }
    if (options_.frameStats) {
        std::cout << "dronerun: frame times: ";
        frameStats_.Print(std::cout);
    }
    if (tools_) {
        tools_->Finish(std::cout);
    }
    return 0;
}

void DesktopApp::UpdateLetterbox() {
    letterbox_ = Letterbox(session_->world().screenSize(), window_.size());
}

void DesktopApp::SetPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    if (paused) {
        // The game must not think the finger stays down through the pause.
        finger_.Release(pointerEvents_);
    }
    audio_.SetPaused(paused);
    // The pause is no frame time of the game's.
    lastFrame_ = std::chrono::steady_clock::now();
}

void DesktopApp::Restart() {
    finger_.Release(pointerEvents_);
    pointerEvents_.clear();
    // A replay starts over in a fresh World, which takes the devices from the old one.
    const bool fresh = tools_ && tools_->replaying();
    if (fresh) {
        DetachDevices();
    }
    if (!tools_ || !tools_->Restart(session_, &rumble_)) {
        session_->Restart();
    }
    if (fresh) {
        AttachDevices();
    }
    SetPaused(false);
}

void DesktopApp::HandleKey(const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) {
        return;
    }
    switch (key.keysym.sym) {
    case SDLK_ESCAPE:
        SetPaused(!paused_);
        break;
    case SDLK_F11:
        ToggleFullscreen();
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if ((key.keysym.mod & KMOD_ALT) != 0) {
            ToggleFullscreen();
        }
        break;
    case SDLK_r:
        Restart();
        break;
    case SDLK_F12:
        TakeScreenshot();
        break;
    case SDLK_F3:
        frameGraphShown_ = !frameGraphShown_;
        break;
    case SDLK_F9:
        if (tools_) {
            tools_->SaveReplay(std::cout);
        }
        break;
    default:
        break;
    }
}

void DesktopApp::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            SetPaused(true);
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESIZED) {
            UpdateLetterbox();
        }
        return;
    case SDL_KEYDOWN:
        HandleKey(event.key);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
        if (paused_) {
            // The click that resumes is the front end's; the game never sees it.
            bool fromTouch = event.type == SDL_FINGERDOWN || event.button.which == SDL_TOUCH_MOUSEID;
            if (event.type == SDL_FINGERDOWN || (!fromTouch && event.button.button == SDL_BUTTON_LEFT)) {
                SetPaused(false);
            }
            return;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (paused_) {
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A ||
                event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
                SetPaused(false);
            }
            return;
        }
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
            SetPaused(true);
            return;
        }
        break;
    default:
        break;
    }
    if (paused_ && event.type != SDL_CONTROLLERDEVICEADDED && event.type != SDL_CONTROLLERDEVICEREMOVED) {
        return;
    }
    if (!finger_.Translate(event, letterbox_, pointerEvents_)) {
        controller_.Handle(event, session_->world().screenSize(), finger_, pointerEvents_);
    }
}

void DesktopApp::Collect(bool withOverlay) {
    collector_->Collect(session_->world(), frame_);
    if (!withOverlay) {
        return;
    }
    Vector2 size = session_->world().screenSize();
    collector_->AddScreenRect(frame_, Vector2::zero, size, Color(0.0f, 0.0f, 0.0f, PAUSE_SHADE));
    float line = size.y * 0.05f;
    collector_->AddScreenText(frame_, "PAUSED", line * 1.6f, {0.0f, size.y * 0.5f}, {size.x, size.y * 0.62f},
                              TextAlignment::MiddleCenter, Color::white);
    collector_->AddScreenText(frame_, "Press Escape or click to play on", line * 0.6f,
                              {size.x * 0.05f, size.y * 0.42f}, {size.x * 0.95f, size.y * 0.5f},
                              TextAlignment::MiddleCenter, Color(1.0f, 1.0f, 1.0f, 0.85f));
}

bool DesktopApp::RunFrame() {
    if (!open_ || quit_) {
        return false;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event);
    }
    if (quit_) {
        return false;
    }

    auto now = std::chrono::steady_clock::now();
    float realDelta = std::chrono::duration<float>(now - lastFrame_).count();
    lastFrame_ = now;
    World& world = session_->world();
    if (!paused_) {
        float dt = fixedFrameTime_.value_or(realDelta);
        controller_.Update(dt, world.screenSize(), finger_, pointerEvents_);
    }
    float step = fixedFrameTime_.value_or(std::max(realDelta, 1e-4f));
    const bool stepping = tools_ ? tools_->BeforeFrame(*session_, pointerEvents_, step, paused_) : !paused_;
    // Events queued before a pause (the lifted finger) still reach the game, at its next frame.
    for (const PointerEvent& e : pointerEvents_) {
        world.Pointer().Push(e);
        if (tools_) {
            tools_->Handed(e);
        }
    }
    pointerEvents_.clear();
    if (stepping) {
        session_->Step(step);
        if (tools_) {
            tools_->AfterFrame(*session_, step);
        }
    }

    // The logical screen may have changed (a restart into another size is the game's call).
    if (letterbox_.logicalSize() != world.screenSize()) {
        UpdateLetterbox();
    }
    Collect(paused_);
    if (frameGraphShown_) {
        FrameTimeGraph::Add(*collector_, frame_, frameStats_);
    }
    if (tools_) {
        tools_->Overlay(*collector_, frame_, world.screenSize());
    }
    if (noticeSeconds_ > 0.0f) {
        // A band across the top of the screen; screenshots leave it out.
        Vector2 size = world.screenSize();
        collector_->AddScreenRect(frame_, {0.0f, size.y * 0.93f}, size, Color(0.0f, 0.0f, 0.0f, PAUSE_SHADE));
        collector_->AddScreenText(frame_, saveNotice_, size.y * 0.018f, {size.x * 0.03f, size.y * 0.93f},
                                  {size.x * 0.97f, size.y}, TextAlignment::MiddleCenter, Color::white);
        noticeSeconds_ -= fixedFrameTime_.value_or(realDelta);
    }
    if (rehearsal_.joinable()) {
        // The sprites' pixels are made while the rehearsal still holds the context.
        renderer_->PrepareFirstFrame(frame_);
    }
    TakeContext();
    renderer_->DrawToWindow(frame_, window_.drawableSize());
    window_.Swap();
    frameStats_.Add(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count());
    if (!controllerOpened_) {
        // Controllers come after the first frame is on the screen; one already plugged in is
        // announced by the events of the next. So do the programs that frame did not draw with.
        controller_.Open();
        controllerOpened_ = true;
        std::string error;
        if (!renderer_->BuildPrograms(error)) {
            std::cerr << "dronerun: cannot draw: " << error << '\n';
            failed_ = true;
            return false;
        }
    }

    if (!window_.vsync() && !fixedFrameTime_) {
        auto spent = std::chrono::steady_clock::now() - now;
        auto budget = std::chrono::duration<double>(PACED_FRAME_SECONDS);
        if (spent < budget) {
            std::this_thread::sleep_for(budget - spent);
        }
    }
    return true;
}

void DesktopApp::TakeContext() {
    if (rehearsal_.joinable()) {
        rehearsal_.join();
        window_.MakeCurrent();
    }
}

std::filesystem::path DesktopApp::TakeScreenshot() {
    TakeContext();
    Vector2 size = session_->world().screenSize();
    int width = std::max(1, static_cast<int>(size.x));
    int height = std::max(1, static_cast<int>(size.y));
    if (!screenshotTarget_) {
        screenshotTarget_ = std::make_unique<OffscreenTarget>();
    }
    std::string error;
    if (!screenshotTarget_->Resize(width, height)) {
        std::cerr << "dronerun: no screenshot: the OpenGL driver has no " << width << "x" << height
                  << " off-screen framebuffer\n";
        return {};
    }
    // The picture is the game's: no pause overlay on it.
    Collect(false);
    renderer_->DrawInto(frame_, *screenshotTarget_);
    RgbaImage image = screenshotTarget_->Read();
    OffscreenTarget::BindWindow();
    std::filesystem::path path = ScreenshotPath::Next(std::time(nullptr));
    if (!image.WritePng(path, error)) {
        std::cerr << "dronerun: no screenshot: " << error << '\n';
        return {};
    }
    std::cout << "dronerun: screenshot saved to " << path.string() << '\n';
    return path;
}
