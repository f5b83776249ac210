#include "app/render/GlTextureCache.h"

#include "platform/render/Sprite.h"

#include <algorithm>
#include <vector>

namespace {

#if defined(__EMSCRIPTEN__)
constexpr GLint STORED_FORMAT = GL_RGBA8;
constexpr GLenum UPLOADED_ORDER = GL_RGBA;
constexpr int STORED_CHANNEL[3] = {0, 1, 2};
#else
// Blue first, as the off-screen pictures are: a software rasteriser draws such a texture over
// 8-bit colour on a fast path of its own when it is only read, from its full-size level.
constexpr GLint STORED_FORMAT = GL_RGBA;
constexpr GLenum UPLOADED_ORDER = GL_BGRA;
constexpr int STORED_CHANNEL[3] = {2, 1, 0};
#endif

// The next mipmap level of premultiplied RGBA pixels: each texel the mean of the 2 x 2 (or, on
// an odd or single row or column, fewer) texels it covers, rounded.
void HalveLevel(std::vector<uint8_t>& pixels, int& width, int& height) {
    const int w = std::max(1, width / 2);
    const int h = std::max(1, height / 2);
    std::vector<uint8_t> next(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const int y0 = std::min(2 * y, height - 1);
        const int y1 = std::min(2 * y + 1, height - 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(2 * x, width - 1);
            const int x1 = std::min(2 * x + 1, width - 1);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) {
                    return static_cast<unsigned>(pixels[(static_cast<size_t>(py) * width + px) * 4 + c]);
                };
                next[(static_cast<size_t>(y) * w + x) * 4 + c] =
                    static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
            }
        }
    }
    pixels = std::move(next);
    width = w;
    height = h;
}

} // namespace

GlTextureCache::~GlTextureCache() {
    for (auto& [key, held] : textures_) {
        glDeleteTextures(1, &held.texture);
    }
}

GLuint GlTextureCache::Get(const std::shared_ptr<const Sprite>& sprite) {
    if (auto it = textures_.find(sprite.get()); it != textures_.end()) {
        return it->second.texture;
    }
    const int w = sprite->width();
    const int h = sprite->height();
    const std::vector<uint8_t>& source = sprite->pixels();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row) {
        const uint8_t* from = &source[static_cast<size_t>(h - 1 - row) * w * 4];
        uint8_t* to = &pixels[static_cast<size_t>(row) * w * 4];
        for (int x = 0; x < w; ++x) {
            unsigned a = from[x * 4 + 3];
            for (int c = 0; c < 3; ++c) {
                to[x * 4 + STORED_CHANNEL[c]] = static_cast<uint8_t>((from[x * 4 + c] * a + 127) / 255);
            }
            to[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The smaller levels are made here: the driver's own mipmap generation draws with shaders a
    // software rasteriser must first compile, the bulk of the wait before the first frame.
    int level = 0;
    int lw = w;
    int lh = h;
    glTexImage2D(GL_TEXTURE_2D, level, STORED_FORMAT, lw, lh, 0, UPLOADED_ORDER, GL_UNSIGNED_BYTE,
                 pixels.data());
    while (lw > 1 || lh > 1) {
        HalveLevel(pixels, lw, lh);
        glTexImage2D(GL_TEXTURE_2D, ++level, STORED_FORMAT, lw, lh, 0, UPLOADED_ORDER, GL_UNSIGNED_BYTE,
                     pixels.data());
    }
    textures_.emplace(sprite.get(), Held{sprite, texture});
    return texture;
}
