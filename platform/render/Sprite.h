#pragma once
// A decoded image for UI images, sprite renderers, particles and material textures: RGBA with
// 8 bits per channel, rows stored from the top row down as PNG keeps them. Sprites are loaded
// once per resource path ("sprites/coin" is content/sprites/coin.png) and shared read-only; a
// missing file, or one that is not a PNG image, is a content error that names the file.
//
// A sprite loaded from a file keeps the compressed bytes and decodes them the first time its
// pixels are asked for (from any thread): headless runs never draw, so they never pay for it.
// Image data that turns out to be damaged then logs one error naming the file and reads as
// transparent; `PixelFault` decodes at once and tells, which is how the content checker finds it.

#include "core/Color.h"
#include "core/Vector2.h"
#include "platform/content/TypeRegistry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Content;

class Sprite {
public:
    // No image may be wider or taller (a 4096 x 4096 image takes 64 MB decoded); the size is
    // read from the file's header and a larger one refused before anything is decoded.
    static constexpr int MAX_SIDE = 4096;

    // `rgba` holds width * height * 4 bytes, top row first.
    Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba, float pixelsPerUnit = 100.0f);

    // Decodes a PNG file; null with the reason, naming the file, in `error`.
    static std::shared_ptr<const Sprite> LoadPng(const std::filesystem::path& file, std::string name,
                                                 std::string& error);
    // Decodes PNG bytes; null with the reason in `error`.
    static std::shared_ptr<const Sprite> DecodePng(const uint8_t* bytes, size_t size, std::string name,
                                                   std::string& error);

    // The resource path it was loaded from, or the name it was made with.
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const;
    // Decodes now; the reason, naming the file, when the image data is damaged, else empty.
    std::string PixelFault() const;
    // The pixel at column x and row y counted from the bottom (Y up, like the screen).
    Color GetPixel(int x, int y) const;
    // How many pixels make one world unit when a sprite renderer shows it in the scene.
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector2 worldSize() const {
        return {static_cast<float>(width_) / pixelsPerUnit_, static_cast<float>(height_) / pixelsPerUnit_};
    }

    // Not yet decoded: `png` holds the file `file`, whose header said width × height.
    Sprite(std::string name, std::filesystem::path file, int width, int height, std::vector<uint8_t> png);

private:
    void Decode() const;

    std::string name_;
    int width_;
    int height_;
    float pixelsPerUnit_;
    std::filesystem::path file_;
    mutable std::vector<uint8_t> png_;
    mutable std::vector<uint8_t> pixels_;
    mutable std::string fault_;
    mutable std::once_flag decoded_;
};

template <> struct AssetLoader<Sprite> {
    static std::shared_ptr<const Sprite> Load(Content& content, const std::string& path, std::string& error);
};
