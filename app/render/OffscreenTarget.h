#pragma once
// A framebuffer of its own at a fixed pixel size, for pictures that must come out at a size of
// their own whatever the window is (screenshots, `dronerun shot`) and for the renderer's
// passes that read back what an earlier pass drew (the depth of field). Colour is 8 bits a
// channel (stored blue first on the desktop, as a window's pixels are), filtered linearly when
// sampled and clamped at the edges; depth, when asked for, is a 24-bit texture with 8 bits of
// stencil, its depth read with texelFetch, and BindColor binds the colour alone. Read() copies
// the colour back as a top-row-first RGBA picture.

#include "app/frame/RgbaImage.h"
#include "app/render/Gl.h"

class OffscreenTarget {
public:
    enum class Attachments { ColorAndDepth, Color };

    explicit OffscreenTarget(Attachments attachments = Attachments::ColorAndDepth);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Makes (or remakes) the buffers; false when the driver refuses the size.
    bool Resize(int width, int height);
    void Bind() const;
    // Binds a framebuffer with the colour alone (the same as Bind without depth), for passes
    // that neither test nor write depth.
    void BindColor() const;
    // Binds the window's own framebuffer again.
    static void BindWindow();
    RgbaImage Read() const;

    int width() const { return width_; }
    int height() const { return height_; }
    GLuint colorTexture() const { return color_; }
    // 0 without a depth attachment.
    GLuint depthTexture() const { return depth_; }

private:
    void Release();

    Attachments attachments_;
    GLuint framebuffer_ = 0;
    GLuint colorFramebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
};
