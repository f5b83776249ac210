/*
 * Uploads a sprite as a mipmapped texture the first time it is asked for and returns the same
 * texture from then on. Entries are found by the sprite's address, so pixels changed later under
 * that address are not uploaded again.
 */
#include "app/GlTextureCache.h"

#include "platform/render/Sprite.h"

#include <vector>

// The GL context must still be current here.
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
        // Flips the rows, as GL takes the bottom row first.
        const uint8_t* from = &source[static_cast<size_t>(h - 1 - row) * w * 4];
        uint8_t* to = &pixels[static_cast<size_t>(row) * w * 4];
        for (int x = 0; x < w; ++x) {
            unsigned a = from[x * 4 + 3];
            for (int c = 0; c < 3; ++c) {
                // Premultiplies with rounding: 200 at alpha 128 becomes 100. Mipmaps then average
                // without colour bleeding in from clear texels.
                to[x * 4 + c] = static_cast<uint8_t>((from[x * 4 + c] * a + 127) / 255);
            }
            to[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    textures_.emplace(sprite.get(), Held{sprite, texture});
    return texture;
}
