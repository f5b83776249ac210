/*
 * Owns a colour texture, an optional depth-stencil texture and the framebuffers over them. Resize
 * creates them, and after it they are either all usable or all released with a size of 0 x 0. With
 * depth there is a second framebuffer over the same colour texture, so passes bound with Bind and
 * with BindColor draw into one picture. Every call that touches GL, the destructor included, needs
 * the context current.
 */
#include "app/render/OffscreenTarget.h"

#include <cstring>

OffscreenTarget::OffscreenTarget(Attachments attachments) : attachments_(attachments) {}

OffscreenTarget::~OffscreenTarget() {
    Release();
}

// framebuffer_ stands for the whole set, as the colour texture is generated along with it. Zeroing
// the names afterwards lets this run again without deleting anything twice.
void OffscreenTarget::Release() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &color_);
        if (depth_ != 0) {
            glDeleteTextures(1, &depth_);
        }
        if (colorFramebuffer_ != 0) {
            glDeleteFramebuffers(1, &colorFramebuffer_);
        }
    }
    framebuffer_ = colorFramebuffer_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

bool OffscreenTarget::Resize(int width, int height) {
    // The size is recorded only once the buffers are complete, so a match means they can be used
    // as they are.
    if (framebuffer_ != 0 && width == width_ && height == height_) {
        return true;
    }
    // The old objects go before the bindings are saved: GL resets the binding of a deleted object
    // to 0, so what is restored below cannot be a name deleted here.
    Release();
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
#if defined(__EMSCRIPTEN__)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    // Stored blue first, as a window's pixels are: a software rasteriser then copies, stretches
    // and blends such a picture on a path of its own for 8-bit colour, several times as fast
    // as through a shader, where nothing but the colour is attached.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
#endif
    // The default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (attachments_ == Attachments::ColorAndDepth) {
        glGenTextures(1, &depth_);
        glBindTexture(GL_TEXTURE_2D, depth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL,
                     GL_UNSIGNED_INT_24_8, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    if (depth_ != 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && depth_ != 0) {
        glGenFramebuffers(1, &colorFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, colorFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        // Comes after the caller's bindings are back, so a refused size leaves them as they were
        // and the target empty.
        Release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void OffscreenTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void OffscreenTarget::BindColor() const {
    // Without depth there is no second framebuffer, and the main one already holds the colour
    // alone.
    glBindFramebuffer(GL_FRAMEBUFFER, colorFramebuffer_ != 0 ? colorFramebuffer_ : framebuffer_);
}

void OffscreenTarget::BindWindow() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Before a successful Resize this gives an empty 0 x 0 picture. Otherwise the target's framebuffer
// stays bound afterwards, so a caller that draws elsewhere must bind again.
RgbaImage OffscreenTarget::Read() const {
    RgbaImage image(width_, height_);
    if (framebuffer_ == 0) {
        return image;
    }
    std::vector<uint8_t> rows(image.pixels.size());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Rows must come tightly packed to fit the buffer: with an alignment of 8, a row of 3 pixels
    // (12 bytes) would be padded to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom row first.
    const size_t stride = static_cast<size_t>(width_) * 4;
    // With a height of 4, picture row 0 comes from GL row 3 and picture row 3 from GL row 0.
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
