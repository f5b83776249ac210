#include "platform/render/Sprite.h"

#include "platform/content/Content.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include "stb_image.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

AssetRegistration<Sprite> registration;

} // namespace

Sprite::Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba, float pixelsPerUnit)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f) {
    pixels_.resize(static_cast<size_t>(std::max(0, width_)) * static_cast<size_t>(std::max(0, height_)) * 4);
}

Color Sprite::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color::clear;
    }
    size_t row = static_cast<size_t>(height_ - 1 - y);
    const uint8_t* p = &pixels_[(row * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::shared_ptr<const Sprite> Sprite::DecodePng(const uint8_t* bytes, size_t size, std::string name,
                                                std::string& error) {
    if (size < sizeof(PNG_SIGNATURE) ||
        !std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), bytes)) {
        error = "not a PNG image";
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
    if (decoded == nullptr) {
        error = std::string("broken PNG image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    std::vector<uint8_t> rgba(decoded,
                              decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(decoded);
    return std::make_shared<const Sprite>(std::move(name), width, height, std::move(rgba));
}

std::shared_ptr<const Sprite> Sprite::LoadPng(const std::filesystem::path& file, std::string name,
                                              std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes)) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    std::string reason;
    auto sprite = DecodePng(bytes.data(), bytes.size(), std::move(name), reason);
    if (!sprite) {
        error = file.string() + ": " + reason;
    }
    return sprite;
}

std::shared_ptr<const Sprite> AssetLoader<Sprite>::Load(Content& content, const std::string& path,
                                                        std::string& error) {
    std::filesystem::path file;
    if (!content.Resolve(path, ".png", file, error)) {
        return nullptr;
    }
    return Sprite::LoadPng(file, path, error);
}
