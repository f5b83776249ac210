// Sprite textures: made on the cache's threads or on the spot, every mipmap level holds the same
// bytes (turned over and premultiplied), and a damaged image is reported once, by the thread
// that uploads it.

#include "app/render/GlTextureCache.h"

#include "app/desktop/SdlOffscreenContext.h"
#include "platform/Log.h"
#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

namespace {

struct GlTextureCacheTest : testing::Test {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(context->Open(error)) << error;
    }

    // Every level of `texture`, level 0 first.
    static std::vector<std::vector<uint8_t>> Levels(GLuint texture) {
        std::vector<std::vector<uint8_t>> levels;
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (GLint level = 0;; ++level) {
            GLint w = 0;
            GLint h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            if (w == 0 || h == 0) {
                return levels;
            }
            std::vector<uint8_t>& pixels = levels.emplace_back(static_cast<size_t>(w) * h * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
    }

    static std::shared_ptr<const Sprite> Patterned(int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); ++i) {
            rgba[i] = static_cast<uint8_t>(i * 37 + i / 4 * 11);
        }
        return std::make_shared<Sprite>("sprites/" + std::to_string(w) + "x" + std::to_string(h), w, h,
                                        std::move(rgba));
    }

    std::unique_ptr<GlContext> context = SdlOffscreenContext::Make();
};

TEST_F(GlTextureCacheTest, PreparedTexturesHoldWhatTexturesMadeOnTheSpotHold) {
    std::vector<std::shared_ptr<const Sprite>> sprites;
    for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {3, 2}, {1, 9}, {7, 5}, {16, 16}, {33, 4}}) {
        sprites.push_back(Patterned(w, h));
    }
    GlTextureCache prepared;
    GlTextureCache onTheSpot;
    // A sprite named twice and an empty slot are taken once and passed over.
    std::vector<std::shared_ptr<const Sprite>> asked = sprites;
    asked.push_back(sprites[2]);
    asked.push_back(nullptr);
    prepared.Prepare(asked);
    for (const auto& sprite : sprites) {
        SCOPED_TRACE(sprite->name());
        const GLuint made = prepared.Get(sprite);
        EXPECT_EQ(prepared.Get(sprite), made);
        const std::vector<std::vector<uint8_t>> levels = Levels(made);
        EXPECT_EQ(levels, Levels(onTheSpot.Get(sprite)));
        const int w = sprite->width();
        const int h = sprite->height();
        int expectedLevels = 1;
        for (int side = std::max(w, h); side > 1; side /= 2) {
            ++expectedLevels;
        }
        ASSERT_EQ(static_cast<int>(levels.size()), expectedLevels);
        // Level 0's first texel is the picture's lower-left pixel, premultiplied.
        const uint8_t* lowerLeft = &sprite->pixels()[static_cast<size_t>(h - 1) * w * 4];
        const unsigned a = lowerLeft[3];
        EXPECT_EQ(levels[0][0], (lowerLeft[0] * a + 127) / 255);
        EXPECT_EQ(levels[0][2], (lowerLeft[2] * a + 127) / 255);
        EXPECT_EQ(levels[0][3], a);
    }
    EXPECT_EQ(prepared.size(), static_cast<int>(sprites.size()));
    // What has a texture already is not made again.
    prepared.Prepare(sprites);
    EXPECT_EQ(prepared.Get(sprites[0]), prepared.Get(sprites[0]));
    EXPECT_EQ(prepared.size(), static_cast<int>(sprites.size()));
}

TEST_F(GlTextureCacheTest, ADamagedImageIsReportedOnceByTheThreadThatUploadsIt) {
    const std::vector<uint8_t> notPng = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
    auto damaged = std::make_shared<Sprite>("sprites/damaged", "content/sprites/damaged.png", 4, 3, notPng);
    LogCapture log;
    GlTextureCache cache;
    cache.Prepare({damaged});
    const GLuint texture = cache.Get(damaged);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("content/sprites/damaged.png"), std::string::npos) << log.errors()[0];
    // It reads as transparent.
    const std::vector<std::vector<uint8_t>> levels = Levels(texture);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0], std::vector<uint8_t>(4 * 3 * 4, 0));
    // Another cache meets it decoded already: nothing more is reported.
    GlTextureCache other;
    other.Prepare({damaged});
    other.Get(damaged);
    EXPECT_EQ(log.errors().size(), 1u);
}

} // namespace
