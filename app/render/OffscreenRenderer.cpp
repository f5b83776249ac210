/*
 * Takes a World to finished pixels without a window. Open brings up the GL context and the glyph
 * atlas side by side, then builds the collector and the renderer on them. Draw collects the World
 * into frame_ and draws that into target_; Render adds the read-back. Paint opens by itself when
 * needed, while Draw and Render use collector_ and renderer_ unchecked and so need an Open that
 * succeeded.
 */
#include "app/render/OffscreenRenderer.h"

#include "app/frame/SceneCollector.h"
#include "app/frame/SplineRoadSource.h"
#include "app/render/GlRenderer.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <thread>

OffscreenRenderer::OffscreenRenderer(std::unique_ptr<GlContext> context, std::filesystem::path fontFile)
    : context_(std::move(context)), fontFile_(std::move(fontFile)) {}

// The context is the first member, so the GL objects of the others go while it lives.
OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::Open(const std::filesystem::path& fontFile, std::string& error) {
    std::filesystem::path font = fontFile.empty() ? GlyphAtlas::DefaultFontPath() : fontFile;
    if (font.empty()) {
        error = "no font for the interface text: install DejaVu Sans Bold (Debian: fonts-dejavu-core) or "
                "give --font FILE";
        return false;
    }
    // The glyphs bake while the GL context comes up (see DesktopApp::Open).
    std::string atlasError;
    bool atlasLoaded = false;
    // The thread has an error string of its own, so the two halves never write the same one; its
    // results are read only after the join.
    std::jthread baking([&] { atlasLoaded = atlas_.Load(font, atlasError); });
    const bool contextOpen = context_ != nullptr && context_->Open(error);
    if (context_ == nullptr) {
        error = "no OpenGL context was given";
    }
    baking.join();
    // A font failure is reported ahead of a context failure and replaces its text.
    if (!atlasLoaded) {
        error = atlasError;
        return false;
    }
    if (!contextOpen) {
        error = "no off-screen OpenGL context: " + error;
        return false;
    }
    collector_ = std::make_unique<SceneCollector>(atlas_);
    collector_->AddRoadSource(SplineRoadSource::Make());
    renderer_ = std::make_unique<GlRenderer>(atlas_);
    open_ = renderer_->Init(error);
    return open_;
}

bool OffscreenRenderer::Paint(World& world, RgbaImage& out, std::string& error) {
    return (open_ || Open(fontFile_, error)) && Render(world, out, error);
}

bool OffscreenRenderer::Draw(World& world, std::string& error) {
    Vector2 size = world.screenSize();
    // Rounded to whole pixels and kept at 1 or more: a width of 0.4 rounds to 0, which no
    // framebuffer can have.
    int width = std::max(1, static_cast<int>(std::lround(size.x)));
    int height = std::max(1, static_cast<int>(std::lround(size.y)));
    if (!target_.Resize(width, height)) {
        error = "the OpenGL driver has no " + std::to_string(width) + "x" + std::to_string(height) +
                " off-screen framebuffer";
        return false;
    }
    collector_->Collect(world, frame_);
    renderer_->DrawInto(frame_, target_);
    return true;
}

bool OffscreenRenderer::Render(World& world, RgbaImage& out, std::string& error) {
    if (!Draw(world, error)) {
        return false;
    }
    out = target_.Read();
    return true;
}

void OffscreenRenderer::Finish() {
    // Blocks until GL has carried out every command given so far, so a time taken afterwards
    // includes the drawing.
    glFinish();
}
