#pragma once
// The game in a browser page: the browser front end beside the desktop one. The page's script
// (app/web/page/) loads the files, mounts the save folder and hands the finger, the page's
// visibility and the first tap here; this class plays the game in the page's canvas, one frame
// per animation frame:
//   1. the finger's events (CSS pixels on the canvas, mapped through the letterbox into logical
//      pixels) are queued on the World, or the test bot's, when the page asked for one;
//   2. unless paused, the game steps one frame of the real time since the last (the World
//      clamps long frames);
//   3. the frame is drawn with WebGL 2 into the canvas's letterbox: a landscape page shows the
//      portrait game with bars;
//   4. when the game has saved, the page is told, so it writes the save folder back to the
//      browser's storage.
// A hidden page pauses the game (time stops, the finger is lifted, the sound is suspended) and it
// plays on when the page is shown again, as losing and regaining focus does on the desktop.

#include "app/frame/GlyphAtlas.h"
#include "app/frame/Letterbox.h"
#include "app/frame/RenderFrame.h"
#include "app/headless/PlayObserver.h"
#include "app/headless/SessionOptions.h"
#include "app/web/WebAudioDevice.h"
#include "app/web/WebVibration.h"
#include "platform/PointerInput.h"

#include <memory>
#include <string>
#include <vector>

class Bot;
class GameSession;
class GlRenderer;
class SceneCollector;

class WebApp {
public:
    struct Options {
        PlayOptions play;
        std::string fontFile;
        // "auto" or "straight" lets a built-in bot play (the browser checks use it).
        std::string bot;
        // The canvas, as a CSS selector.
        std::string canvas = "#canvas";
    };

    explicit WebApp(Options options);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // The WebGL 2 context, the font, the renderer and the first scene. False with the reason.
    bool Open(std::string& error);
    void RunFrame(double nowMilliseconds);

    enum class FingerAction { Down = 0, Move = 1, Up = 2 };
    // The finger at CSS pixels (x right, y down) of the canvas.
    void Finger(FingerAction action, float x, float y);
    void SetPaused(bool paused);

    WebAudioDevice& audio() { return audio_; }

    // The game's state for the page's script and the browser checks, as one JSON object.
    std::string StateJson();

private:
    void UpdateSizes();

    Options options_;
    WebVibration vibration_;
    WebAudioDevice audio_;
    std::unique_ptr<GameSession> session_;
    GlyphAtlas atlas_;
    std::unique_ptr<SceneCollector> collector_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<Bot> bot_;
    PlayObserver observer_;
    RenderFrame frame_;
    // CSS pixels (the finger's) and the drawing buffer's pixels.
    Letterbox cssBox_;
    Vector2 drawable_;
    std::vector<PointerEvent> pointerEvents_;
    bool fingerDown_ = false;
    Vector2 fingerAt_;
    bool paused_ = false;
    bool botStarted_ = false;
    double lastFrame_ = -1.0;
    int frames_ = 0;
    int savesSeen_ = 0;
    // Main-thread time of the game's frames (step, collect, draw).
    double workMs_ = 0.0;
    double workMsWorst_ = 0.0;
    double workSum_ = 0.0;
    // Of which collecting and drawing the frame.
    double drawSum_ = 0.0;
    int workCount_ = 0;
};
