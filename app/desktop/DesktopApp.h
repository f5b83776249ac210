#pragma once
// `dronerun play`: the game in a window, played by a person. One frame of the loop:
//   1. window events: mouse and touch become the finger (logical pixels, letterboxed), keys
//      and focus drive the front end (below), the controller's stick and A button drive a
//      virtual finger;
//   2. unless paused, the finger's events are queued on the World and the game steps one
//      frame of the real time since the last (the World clamps long frames);
//   3. the frame is drawn into the window's letterbox, with the pause overlay when paused.
// Keys: F11 and Alt+Enter toggle fullscreen; Escape or losing focus pauses (time stops, no
// input reaches the game, a finger that was down is lifted) and a second Escape or a click
// resumes; R restarts the level; F12 writes a screenshot rendered off-screen at the logical
// size (see ScreenshotPath); F3 shows or hides the graph of recent frame times (FrameTimeGraph);
// F9 writes the run's replay (see PlayTools, which also records the run, shows a replay and
// reloads changed content). With the frame-stats option the frame times are summed up on stdout
// when the window closes. Sound goes to the sound card when there is one; the game's haptic
// pulses become controller rumbles.
//
// The session is built from the play options (or handed in by tests) and starts in its first
// scene when the window opens.

#include "app/desktop/ControllerInput.h"
#include "app/desktop/PointerTranslator.h"
#include "app/desktop/SdlAudioDevice.h"
#include "app/desktop/SdlRumble.h"
#include "app/desktop/SdlWindow.h"
#include "app/frame/FrameStats.h"
#include "app/frame/GlyphAtlas.h"
#include "app/frame/Letterbox.h"
#include "app/frame/RenderFrame.h"
#include "app/headless/SessionOptions.h"

#include <SDL.h>
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class GameSession;
class GlRenderer;
class PlayTools;
class OffscreenTarget;
class SceneCollector;

class DesktopApp {
public:
    enum class OpenResult { Opened, NoDisplay, Failed };

    struct Options {
        // Unset: fit the desktop.
        std::optional<Vector2> windowSize;
        bool fullscreen = false;
        // Empty: the default font.
        std::filesystem::path fontFile;
        bool audio = true;
        // Load the session's first scene when the window opens (tests build their own).
        bool startScene = true;
        // Empty: SDL's choice of video driver.
        std::string videoDriver;
        // Print the frame-time statistics when Run ends.
        bool frameStats = false;
        // Where linked shader programs are kept between runs (GlProgramCache); empty: built
        // from source every time.
        std::filesystem::path programCache;
    };

    explicit DesktopApp(const PlayOptions& play);
    DesktopApp(std::unique_ptr<GameSession> session, Options options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window, the renderer, sound and controllers, and starts the scene. NoDisplay
    // (with SDL's reason) when no window can be shown here; Failed after saying why on `err`.
    OpenResult Open(std::ostream& err, std::string& reason);

    // Plays until the window is closed; the process exit code.
    int Run();
    // One pass of the loop; false once the window has been closed.
    bool RunFrame();

    // With a fixed frame time every frame steps that long, whatever the clock says (tests).
    void SetFixedFrameTime(std::optional<float> seconds) { fixedFrameTime_ = seconds; }

    bool paused() const { return paused_; }
    void SetPaused(bool paused);
    void ToggleFullscreen() { window_.ToggleFullscreen(); }
    void Restart();
    // Writes a screenshot; its path, or empty with the reason on stderr.
    std::filesystem::path TakeScreenshot();

    GameSession& session() { return *session_; }
    SdlWindow& window() { return window_; }
    const Letterbox& letterbox() const { return letterbox_; }
    ControllerInput& controller() { return controller_; }
    SdlRumble& rumble() { return rumble_; }
    const PointerTranslator& finger() const { return finger_; }
    // The time of every frame drawn so far, from its start to its swap (the loop's own pacing
    // sleep left out).
    const FrameStats& frameStats() const { return frameStats_; }
    bool frameGraphShown() const { return frameGraphShown_; }
    // The designer's tools in the loop (replays, trace, live reload); null when none.
    PlayTools* tools() { return tools_.get(); }
    void SetTools(std::unique_ptr<PlayTools> tools);

    static constexpr float PAUSE_SHADE = 0.55f;
    // How long the window shows that progress is not being kept, in seconds of play.
    static constexpr float NOTICE_SECONDS = 8.0f;

    // The line shown across the top of the window for the first NOTICE_SECONDS when progress is
    // not kept (another running game holds the save, or it cannot be written); "" otherwise.
    const std::string& saveNotice() const { return saveNotice_; }
    bool showingSaveNotice() const { return noticeSeconds_ > 0.0f; }

private:
    void HandleEvent(const SDL_Event& event);
    void HandleKey(const SDL_KeyboardEvent& key);
    void UpdateLetterbox();
    // Waits for the renderer's rehearsal and makes the context current here again.
    void TakeContext();
    void Collect(bool withOverlay);
    // The World lets go of the sound card and the motor (before it goes), or takes them.
    void DetachDevices();
    void AttachDevices();

    Options options_;
    ControllerInput controller_;
    SdlRumble rumble_{controller_};
    std::unique_ptr<GameSession> session_;
    SdlWindow window_;
    GlyphAtlas atlas_;
    std::unique_ptr<SceneCollector> collector_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<OffscreenTarget> screenshotTarget_;
    SdlAudioDevice audio_;
    RenderFrame frame_;
    Letterbox letterbox_;
    PointerTranslator finger_;
    std::vector<PointerEvent> pointerEvents_;
    std::unique_ptr<PlayTools> tools_;

    bool open_ = false;
    bool controllerOpened_ = false;
    // Has the GL context from the end of Open until it has drawn the renderer's rehearsal.
    std::jthread rehearsal_;
    // SDL's events, started apart from the window so that its session-bus connection comes first.
    bool eventsStarted_ = false;
    bool quit_ = false;
    // The driver would not build a program the game draws with: Run ends with 1.
    bool failed_ = false;
    bool paused_ = false;
    std::string saveNotice_;
    float noticeSeconds_ = 0.0f;
    std::optional<float> fixedFrameTime_;
    std::chrono::steady_clock::time_point lastFrame_;
    FrameStats frameStats_;
    bool frameGraphShown_ = false;
};
