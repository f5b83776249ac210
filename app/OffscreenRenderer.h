#pragma once
// Renders what a World shows into a picture, with no display needed: an OpenGL context on
// SDL's offscreen video driver (EGL underneath, no X server), the same collector and renderer
// as the window, and a framebuffer at the World's logical screen size. Behind `dronerun shot`,
// the reference-image tests and the render benchmark. With software OpenGL the same World
// renders to the same pixels every time on the same machine.

#include "app/GlyphAtlas.h"
#include "app/OffscreenTarget.h"
#include "app/RenderFrame.h"
#include "app/RgbaImage.h"
#include "app/SdlWindow.h"

#include <filesystem>
#include <memory>
#include <string>

class GlRenderer;
class SceneCollector;
class World;

class OffscreenRenderer {
public:
    OffscreenRenderer();
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // `fontFile` empty means the default font. False with the reason in `error`.
    bool Open(const std::filesystem::path& fontFile, std::string& error);

    // Draws the current state of `world` (no frame is stepped) and reads it back. False with
    // the reason in `error` when the driver cannot make a framebuffer of that size.
    bool Render(World& world, RgbaImage& out, std::string& error);
    // Draws without reading back (the benchmark waits with Finish instead).
    bool Draw(World& world, std::string& error);
    void Finish();

    SceneCollector& collector() { return *collector_; }
    GlRenderer& renderer() { return *renderer_; }
    GlyphAtlas& atlas() { return atlas_; }

private:
    SdlWindow window_;
    GlyphAtlas atlas_;
    std::unique_ptr<SceneCollector> collector_;
    std::unique_ptr<GlRenderer> renderer_;
    OffscreenTarget target_;
    RenderFrame frame_;
};
