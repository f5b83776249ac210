#pragma once
// A decoded image for UI images, sprite renderers, particles and material textures: RGBA with
// 8 bits per channel, rows stored from the top row down as PNG keeps them. Sprites are loaded
// once per resource path ("sprites/coin" is content/sprites/coin.png) and shared read-only; a
// missing or undecodable file is a content error that names the file.

#include "core/Color.h"
#include "core/Vector2.h"
#include "platform/content/TypeRegistry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Content;

class Sprite {
public:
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
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // The pixel at column x and row y counted from the bottom (Y up, like the screen).
    Color GetPixel(int x, int y) const;
    // How many pixels make one world unit when a sprite renderer shows it in the scene.
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector2 worldSize() const {
        return {static_cast<float>(width_) / pixelsPerUnit_, static_cast<float>(height_) / pixelsPerUnit_};
    }

private:
    std::string name_;
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    float pixelsPerUnit_;
};

template <> struct AssetLoader<Sprite> {
    static std::shared_ptr<const Sprite> Load(Content& content, const std::string& path, std::string& error);
};
