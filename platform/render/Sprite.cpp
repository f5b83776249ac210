/*
 * Turns PNG files or bytes into RGBA sprites, checking their structure before stb_image sees them.
 * DecodePng decodes at once; LoadPng runs only CheckPng and keeps the compressed bytes, which
 * Decode expands on the first call to pixels, PixelFault or an in-range GetPixel. A once_flag
 * guards the mutable members, so readers go through Decode before touching them. By then the
 * loader has already returned, so a failure is logged, stored in fault_ and replaced by
 * transparent pixels.
 */
#include "platform/render/Sprite.h"

#include "platform/Log.h"
#include "platform/content/Content.h"
#include "platform/content/FileBytes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include "stb_image.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool HasPngSignature(const uint8_t* bytes, size_t size) {
    // The size test comes first so that a short buffer is not read past its end.
    return size >= sizeof(PNG_SIGNATURE) &&
           std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), bytes);
}

uint32_t BigEndian32(const uint8_t* at) {
    // Each byte is widened before its shift, since a first byte of 0x80 or more would reach the
    // sign bit of an int. Bytes 00 00 01 00 give 256.
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | static_cast<uint32_t>(at[3]);
}

// A chunk type as text, with anything but letters shown as \xNN.
std::string ChunkName(const uint8_t* type) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        if (std::isalpha(type[i])) {
            name += static_cast<char>(type[i]);
        } else {
            const char* digits = "0123456789abcdef";
            name += "\\x";
            name += digits[type[i] >> 4];
            name += digits[type[i] & 15];
        }
    }
    return name;
}

// What the decoder is never handed: a file that is no PNG, an image past the size limit (from
// its header, before a byte of pixels is decoded), or chunks that run past the end of the file or
// leave the first IDAT chunk empty (which the decoder does not survive). "" when the image may be
// decoded, with its size in `width` and `height`.
std::string CheckPng(const uint8_t* bytes, size_t size, int& width, int& height) {
    if (!HasPngSignature(bytes, size)) {
        return "not a PNG image";
    }
    size_t at = sizeof(PNG_SIGNATURE);
    // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte checksum. IHDR carries 13
    // data bytes, so the file needs at least 8 + 8 + 13 + 4 = 33 bytes before its width and height
    // are read.
    if (size < at + 8 + 13 + 4 || BigEndian32(bytes + at) != 13 ||
        std::memcmp(bytes + at + 4, "IHDR", 4) != 0) {
        return "broken PNG image (it does not start with its IHDR header chunk)";
    }
    const uint32_t w = BigEndian32(bytes + at + 8);
    const uint32_t h = BigEndian32(bytes + at + 12);
    if (w == 0 || h == 0) {
        return "broken PNG image (its header gives a size of " + std::to_string(w) + " x " +
               std::to_string(h) + ")";
    }
    // Compared while still unsigned: a side above the int range could turn negative if cast first
    // and slip under the limit.
    if (w > static_cast<uint32_t>(Sprite::MAX_SIDE) || h > static_cast<uint32_t>(Sprite::MAX_SIDE)) {
        return "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, larger than the " +
               std::to_string(Sprite::MAX_SIDE) + " x " + std::to_string(Sprite::MAX_SIDE) +
               " an image may be";
    }
    while (at + 12 <= size) {
        const uint32_t length = BigEndian32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        // The loop condition keeps size - at - 12 from wrapping below zero, and comparing this way
        // avoids adding a huge length to at.
        if (length > size - at - 12) {
            return "broken PNG image (its " + ChunkName(type) + " chunk at byte " + std::to_string(at) +
                   " runs past the end of the file)";
        }
        // The walk ends at the first IDAT; the compressed data and later chunks are left for the
        // decoder to judge.
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0) {
                return "broken PNG image (its first IDAT chunk is empty)";
            }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return "";
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        // Steps over length, type, data and checksum: from IHDR at 8, the next chunk starts at 8 +
        // 12 + 13 = 33.
        at += 12 + static_cast<size_t>(length);
    }
    return "broken PNG image (it holds no image data)";
}

std::string DecoderReason() {
    const char* reason = stbi_failure_reason();
    return reason != nullptr && *reason != '\0' ? reason : "the decoder gave no reason";
}

// RGBA pixels, or empty with the reason in `error`.
std::vector<uint8_t> DecodeRgba(const uint8_t* bytes, size_t size, int& width, int& height,
                                std::string& error) {
    if (std::string fault = CheckPng(bytes, size, width, height); !fault.empty()) {
        error = fault;
        return {};
    }
    // The decoder takes the length as an int, which could not hold a larger size.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "the file is too large to decode";
        return {};
    }
    int channels = 0;
    // The final 4 forces RGBA output whatever the file stores; channels receives the file's own
    // count, so it must not be used to size the buffer.
    stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
    if (decoded == nullptr) {
        error = "broken PNG image (" + DecoderReason() + ")";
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
    // Short data is padded with zero bytes, excess is cut and a negative side counts as 0, so
    // GetPixel can index by width and height alone.
    pixels_.resize(static_cast<size_t>(std::max(0, width_)) * static_cast<size_t>(std::max(0, height_)) * 4);
    std::call_once(decoded_, [] {}); // already decoded: pixels() has nothing to do
}

// Leaves the flag unset so that the first reader decodes. The scale is fixed at 100 pixels per
// unit: an image 200 pixels wide spans 2 units.
Sprite::Sprite(std::string name, std::filesystem::path file, int width, int height, std::vector<uint8_t> png)
    : name_(std::move(name)), width_(width), height_(height), pixelsPerUnit_(100.0f), file_(std::move(file)),
      png_(std::move(png)) {}

void Sprite::Decode() const {
    // Concurrent callers wait here until the first has finished. After that pixels_ is not written
    // again, so references from pixels() stay valid for the sprite's life.
    std::call_once(decoded_, [this] {
        int width = 0;
        int height = 0;
        std::string reason;
        pixels_ = DecodeRgba(png_.data(), png_.size(), width, height, reason);
        // Callers may already have used the header's size, and GetPixel indexes with it, so pixels
        // of another size are refused.
        if (reason.empty() && (width != width_ || height != height_)) {
            reason = "broken PNG image (its size changed while decoding)";
        }
        if (!reason.empty()) {
            fault_ = file_.string() + ": " + reason;
            Log::Error(fault_);
            // A full-size buffer of zeros keeps every in-range index valid and reads as
            // transparent black.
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
    // Rows are stored top first while y counts from the bottom. In a 10 x 4 image, x 2 and y 0
    // give row 3 and byte offset (3 * 10 + 2) * 4 = 128.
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
    // The caller must pass error in empty: DecodeRgba writes it only on failure, and this test
    // takes any text as failure.
    if (!error.empty()) {
        return nullptr;
    }
    return std::make_shared<const Sprite>(std::move(name), width, height, std::move(rgba));
}

std::shared_ptr<const Sprite> Sprite::LoadPng(const std::filesystem::path& file, std::string name,
                                              std::string& error) {
    std::vector<uint8_t> bytes;
    if (std::string why; !ReadFileBytes(file, bytes, &why)) {
        error = file.string() + ": " + why;
        return nullptr;
    }
    // The header alone says whether this is an image and how large; the pixels wait for first use.
    int width = 0;
    int height = 0;
    if (std::string fault = CheckPng(bytes.data(), bytes.size(), width, height); !fault.empty()) {
        error = file.string() + ": " + fault;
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
    // The resource path becomes the sprite's name, while the resolved file is what gets read and
    // named in errors.
    return Sprite::LoadPng(file, path, error);
}
