/*
 * Opens a window and its OpenGL context through SDL and tears both down again. Open starts the
 * video subsystem, then creates the window, then the context, as each needs the one before; Close
 * undoes this in reverse. The destructor, the start of Open and its later failure paths all go
 * through Close. Sizes and the fullscreen state are asked of SDL each time, so no copy can go
 * stale.
 */
#include "app/desktop/SdlWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A fresh window takes this share of the desktop's height (or width, if that binds first).
constexpr float DESKTOP_SHARE = 0.9f;

// Scales the logical size by the tighter of the two limits, which keeps its shape. For 1080 by
// 1920 on a usable area of 1920 by 1080 the scales are 1.6 and about 0.506, so the height binds
// and the window is about 546 by 972.
Vector2 FitToDesktop(Vector2 logical) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        // Without usable bounds the logical size stands in for the desktop, so the window comes
        // out at about nine tenths of it.
        usable = {0, 0, static_cast<int>(logical.x), static_cast<int>(logical.y)};
    }
    float scale = std::min(usable.w * DESKTOP_SHARE / logical.x, usable.h * DESKTOP_SHARE / logical.y);
    return {std::max(1.0f, std::floor(logical.x * scale)), std::max(1.0f, std::floor(logical.y * scale))};
}

} // namespace

SdlWindow::~SdlWindow() {
    Close();
}

void SdlWindow::Close() {
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // Set only after a successful init, so the subsystem reference is given back once and a
    // repeated Close does nothing.
    if (video_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
    }
}

const char* SdlWindow::driver() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name != nullptr ? name : "";
}

bool SdlWindow::IsHeadlessDriver(const char* name) {
    return name == nullptr || std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
           std::strcmp(name, "evdev") == 0;
}

bool SdlWindow::Open(const Options& options, std::string& error) {
    Close();
    if (!options.videoDriver.empty()) {
        // Over the environment's choice too: a shot must not need the display someone exported.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str(), SDL_HINT_OVERRIDE);
    }
    // A window that loses focus must not iconify itself: losing focus only pauses the game.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    int failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    // SDL picks its driver during the init above, so the override can go straight after, even on
    // failure, and does not bind a later window.
    if (!options.videoDriver.empty()) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (failed != 0) {
        error = SDL_GetError();
        return false;
    }
    video_ = true;

    // These attributes apply to windows and contexts created afterwards, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Vector2 size = options.size ? *options.size : FitToDesktop(options.logicalSize);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(size.x), static_cast<int>(size.y), flags);
    if (window_ == nullptr) {
        // The message is copied before Close, whose own SDL calls could replace it.
        error = SDL_GetError();
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // An interval of -1 asks for adaptive vsync, and 1 is tried only if that is refused. The
    // interval is set on the current context, so this must follow SDL_GL_MakeCurrent.
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    return true;
}

Vector2 SdlWindow::size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vector2 SdlWindow::drawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::SetSize(Vector2 size) {
    SDL_SetWindowSize(window_, static_cast<int>(size.x), static_cast<int>(size.y));
}

bool SdlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlWindow::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
