#pragma once
// An SDL window with an OpenGL 3.3 core context, or, with the offscreen video driver, a
// hidden stand-in that only carries a context (for `dronerun shot`, tests and benchmarks on
// machines with no display). Hi-DPI aware: the drawable may have more pixels than the window
// has units. Swaps with adaptive vsync where the driver offers it, else plain vsync; without
// either, the caller paces frames (see vsync()).
//
// It owns one reference to SDL's video subsystem, released when it closes.

#include "core/Vector2.h"

#include <SDL.h>
#include <optional>
#include <string>

class SdlWindow {
public:
    struct Options {
        std::string title = "dronerun";
        // The logical screen the window shows; without a size, the window is sized so this
        // fits the desktop, letterboxed.
        Vector2 logicalSize{1080.0f, 1920.0f};
        std::optional<Vector2> size;
        bool fullscreen = false;
        bool hidden = false;
        // A video driver to ask SDL for ("offscreen"), or empty for SDL's own choice.
        std::string videoDriver;
    };

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False with the reason (SDL's own words) in `error`.
    bool Open(const Options& options, std::string& error);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    SDL_Window* handle() const { return window_; }
    uint32_t id() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }
    // Window units (what mouse positions are in) and drawable pixels.
    Vector2 size() const;
    Vector2 drawableSize() const;
    void SetSize(Vector2 size);

    bool fullscreen() const;
    void ToggleFullscreen();
    void Swap() { SDL_GL_SwapWindow(window_); }
    // Makes the context current on the calling thread, or lets go of it there, so that another
    // thread can take it.
    void MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }
    void ReleaseContext() { SDL_GL_MakeCurrent(window_, nullptr); }
    // True when swaps wait for the display (adaptive or plain vsync).
    bool vsync() const { return vsync_; }

    // The video driver SDL chose, e.g. "x11", "wayland", "offscreen".
    static const char* driver();
    // Drivers that show nothing on a screen.
    static bool IsHeadlessDriver(const char* name);

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool video_ = false;
    bool vsync_ = false;
};
