#pragma once
// Sprites on the GPU: each sprite becomes an RGBA texture the first time it is drawn, with its
// colours premultiplied by alpha (so filtering never pulls dark fringes out of transparent
// pixels) and its rows turned over so texture coordinate (0, 0) is the picture's lower-left
// corner, as UI rects and mesh UVs expect. Mipmapped for drawing small. Kept while the cache
// lives; sprites are shared, read-only assets.

#include "app/render/Gl.h"

#include <memory>
#include <unordered_map>

class Sprite;

class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    GLuint Get(const std::shared_ptr<const Sprite>& sprite);

private:
    struct Held {
        std::shared_ptr<const Sprite> sprite;
        GLuint texture;
    };
    std::unordered_map<const Sprite*, Held> textures_;
};
