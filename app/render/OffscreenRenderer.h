#pragma once
// Renders what a World shows into a picture, with no display needed: an off-screen OpenGL
// context given by the front end, the same collector and renderer as the window, and a
// framebuffer at the World's logical screen size. Behind `dronerun shot`,
// the reference-image tests and the render benchmark. With software OpenGL the same World
// renders to the same pixels every time on the same machine.

#include "app/frame/FramePainter.h"
#include "app/frame/GlyphAtlas.h"
#include "app/frame/RenderFrame.h"
#include "app/frame/RgbaImage.h"
#include "app/render/GlContext.h"
#include "app/render/OffscreenTarget.h"

#include <filesystem>
#include <memory>
#include <string>

class GlRenderer;
class SceneCollector;
class World;

class OffscreenRenderer : public FramePainter {
public:
    // `fontFile` is the interface font Paint opens with (empty: the default font).
    explicit OffscreenRenderer(std::unique_ptr<GlContext> context, std::filesystem::path fontFile = {});
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // `fontFile` empty means the default font. False with the reason in `error`.
    bool Open(const std::filesystem::path& fontFile, std::string& error);

    // Draws the current state of `world` (no frame is stepped) and reads it back. False with
    // the reason in `error` when the driver cannot make a framebuffer of that size.
    bool Render(World& world, RgbaImage& out, std::string& error);
    // Render, opening with the constructor's font first if Open has not been called.
    bool Paint(World& world, RgbaImage& out, std::string& error) override;
    // Draws without reading back (the benchmark waits with Finish instead).
    bool Draw(World& world, std::string& error);
    void Finish();

    SceneCollector& collector() { return *collector_; }
    GlRenderer& renderer() { return *renderer_; }
    GlyphAtlas& atlas() { return atlas_; }

private:
    std::unique_ptr<GlContext> context_;
    std::filesystem::path fontFile_;
    bool open_ = false;
    GlyphAtlas atlas_;
    std::unique_ptr<SceneCollector> collector_;
    std::unique_ptr<GlRenderer> renderer_;
    OffscreenTarget target_;
    RenderFrame frame_;
};
