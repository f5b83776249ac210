#pragma once
// Sprites on the GPU: each sprite becomes an RGBA texture the first time it is drawn, with its
// colours premultiplied by alpha (so filtering never pulls dark fringes out of transparent
// pixels) and its rows turned over so texture coordinate (0, 0) is the picture's lower-left
// corner, as UI rects and mesh UVs expect. Mipmapped for drawing small. Kept while the cache
// lives; sprites are shared, read-only assets.
//
// Making a texture's pixels (decoding the PNG, turning and premultiplying it, halving it for
// every mipmap level) takes a millisecond or more a sprite, all of it work without GL: Prepare
// hands it to threads of the cache's own, so that Get then only uploads what they made.

#include "app/render/Gl.h"

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class Sprite;

class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    GLuint Get(const std::shared_ptr<const Sprite>& sprite);
    // Starts making the pixels of those of `sprites` that have no texture yet and are not in the
    // making, on up to WORKERS threads, in the order given. What the decoding reports (a damaged
    // image) is written to the log by the Get that uploads it, on the caller's thread. In a
    // browser, without threads, it does nothing.
    void Prepare(const std::vector<std::shared_ptr<const Sprite>>& sprites);
    // Textures made so far.
    int size() const { return static_cast<int>(textures_.size()); }

    static constexpr int WORKERS = 4;

private:
    // A texture's pixels, level 0 first, and what the decoding logged.
    struct Levels {
        struct Level {
            int width;
            int height;
            std::vector<uint8_t> pixels;
        };
        std::vector<Level> levels;
        std::vector<std::string> errors;
    };
    struct Held {
        std::shared_ptr<const Sprite> sprite;
        GLuint texture;
    };
    struct Job {
        std::shared_ptr<const Sprite> sprite;
        std::promise<Levels> levels;
    };

    static Levels MakeLevels(const Sprite& sprite);
    void JoinWorkers();
    GLuint Upload(const Levels& levels);

    std::unordered_map<const Sprite*, Held> textures_;
    std::unordered_map<const Sprite*, std::future<Levels>> making_;
    // Joined before anything they write to goes.
    std::vector<std::thread> workers_;
};
