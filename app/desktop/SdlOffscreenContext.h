#pragma once
// An off-screen OpenGL context from SDL: a hidden stand-in window on SDL's offscreen video driver
// (EGL underneath), so no display is needed.

#include "app/desktop/SdlWindow.h"
#include "app/render/GlContext.h"

#include <memory>

class SdlOffscreenContext : public GlContext {
public:
    static std::unique_ptr<GlContext> Make() { return std::make_unique<SdlOffscreenContext>(); }

    bool Open(std::string& error) override;

private:
    SdlWindow window_;
};
