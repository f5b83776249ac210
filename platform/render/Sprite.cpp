#include "platform/render/Sprite.h"

#include "platform/Log.h"
#include "platform/content/Content.h"
#include "platform/content/FileBytes.h"

#include <algorithm>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include "stb_image.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool HasPngSignature(const uint8_t* bytes, size_t size) {
    return size >= sizeof(PNG_SIGNATURE) &&
           std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), bytes);
}

// RGBA pixels, or empty with the reason in `error`.
std::vector<uint8_t> DecodeRgba(const uint8_t* bytes, size_t size, int& width, int& height,
                                std::string& error) {
    int channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
    if (decoded == nullptr) {
        error = std::string("broken PNG image (") + stbi_failure_reason() + ")";
        return {};
    }
    std::vector<uint8_t> rgba(decoded,
                              decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(decoded);
    return rgba;
}

AssetRegistration<Sprite> registration;

} // namespace

Sprite::Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba, float pixelsPerUnit)
    : name_(std::move(name)), width_(width), height_(height),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f), pixels_(std::move(rgba)) {
    pixels_.resize(static_cast<size_t>(std::max(0, width_)) * static_cast<size_t>(std::max(0, height_)) * 4);
    std::call_once(decoded_, [] {}); // already decoded: pixels() has nothing to do
}

Sprite::Sprite(std::string name, std::filesystem::path file, int width, int height, std::vector<uint8_t> png)
    : name_(std::move(name)), width_(width), height_(height), pixelsPerUnit_(100.0f), file_(std::move(file)),
      png_(std::move(png)) {}

void Sprite::Decode() const {
    std::call_once(decoded_, [this] {
        int width = 0;
        int height = 0;
        std::string reason;
        pixels_ = DecodeRgba(png_.data(), png_.size(), width, height, reason);
        if (reason.empty() && (width != width_ || height != height_)) {
            reason = "broken PNG image (its size changed while decoding)";
        }
        if (!reason.empty()) {
            fault_ = file_.string() + ": " + reason;
            Log::Error(fault_);
            pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
        }
        png_ = {};
    });
}

const std::vector<uint8_t>& Sprite::pixels() const {
    Decode();
    return pixels_;
}

std::string Sprite::PixelFault() const {
    Decode();
    return fault_;
}

Color Sprite::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color::clear;
    }
    size_t row = static_cast<size_t>(height_ - 1 - y);
    const uint8_t* p = &pixels()[(row * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::shared_ptr<const Sprite> Sprite::DecodePng(const uint8_t* bytes, size_t size, std::string name,
                                                std::string& error) {
    if (!HasPngSignature(bytes, size)) {
        error = "not a PNG image";
        return nullptr;
    }
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba = DecodeRgba(bytes, size, width, height, error);
    if (!error.empty()) {
        return nullptr;
    }
    return std::make_shared<const Sprite>(std::move(name), width, height, std::move(rgba));
}

std::shared_ptr<const Sprite> Sprite::LoadPng(const std::filesystem::path& file, std::string name,
                                              std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(file, bytes)) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    // The header alone says whether this is an image and how large; the pixels wait for first use.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!HasPngSignature(bytes.data(), bytes.size())) {
        error = file.string() + ": not a PNG image";
        return nullptr;
    }
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) ==
            0 ||
        width <= 0 || height <= 0) {
        error = file.string() + ": broken PNG image (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    return std::make_shared<const Sprite>(std::move(name), file, width, height, std::move(bytes));
}

std::shared_ptr<const Sprite> AssetLoader<Sprite>::Load(Content& content, const std::string& path,
                                                        std::string& error) {
    std::filesystem::path file;
    if (!content.Resolve(path, ".png", file, error)) {
        return nullptr;
    }
    return Sprite::LoadPng(file, path, error);
}
