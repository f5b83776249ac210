/*
 * Owns a framebuffer with a colour and a depth renderbuffer, and reads its picture back as an
 * image with the top row first. Resize has to succeed before Bind and Read are of use, and a GL
 * context must be current whenever GL objects are made or deleted, including in the destructor.
 */
#include "app/OffscreenTarget.h"

#include <cstring>

OffscreenTarget::~OffscreenTarget() {
    Release();
}

// The three objects are made together, so the framebuffer's name stands for all of them. Zeroing
// the names makes a second call do nothing.
void OffscreenTarget::Release() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
    }
    framebuffer_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

bool OffscreenTarget::Resize(int width, int height) {
    // An unchanged size keeps the existing buffers, so calling this before every draw is cheap.
    if (framebuffer_ != 0 && width == width_ && height == height_) {
        return true;
    }
    Release();
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves the default framebuffer bound, so Bind must follow before drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Release();
        return false;
    }
    // Recorded only on success; after a failure the size stays 0 by 0.
    width_ = width;
    height_ = height;
    return true;
}

void OffscreenTarget::Bind() const {
    // Without a successful Resize the name is 0, which binds the default framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

RgbaImage OffscreenTarget::Read() const {
    RgbaImage image(width_, height_);
    if (framebuffer_ == 0) {
        return image;
    }
    std::vector<uint8_t> rows(image.pixels.size());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom row first.
    const size_t stride = static_cast<size_t>(width_) * 4;
    // With a height of 3, image row 0 comes from GL row 2.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&image.pixels[static_cast<size_t>(y) * stride],
                    &rows[static_cast<size_t>(height_ - 1 - y) * stride], stride);
    }
    // The screen is opaque; blending leaves partial alpha behind that would punch holes in a PNG.
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255;
    }
    return image;
}
