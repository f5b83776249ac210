/*
 * Saves a picture as PNG and loads one back. Writing encodes into memory first and opens the file
 * afterwards, so a picture that fails to encode leaves an existing file untouched.
 */
#include "app/frame/RgbaImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "platform/render/Sprite.h"

#include <stb_image_write.h>

namespace {

// Encoder callback: `context` is the byte vector that WritePng passes, and each block is appended
// to it.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

Color RgbaImage::ColorAt(int x, int y) const {
    const uint8_t* p = At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool RgbaImage::WritePng(const std::filesystem::path& file, std::string& error) const {
    // The encoder reads width * height * 4 bytes with no size of its own to check, so the buffer
    // must match exactly.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) {
        error = file.string() + ": no picture to write";
        return false;
    }
    std::vector<uint8_t> encoded;
    if (stbi_write_png_to_func(&AppendBytes, &encoded, width, height, 4, pixels.data(), width * 4) == 0) {
        error = file.string() + ": the picture could not be encoded as PNG";
        return false;
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        error = file.string() + ": cannot write: " + std::strerror(errno);
        return false;
    }
    size_t written = std::fwrite(encoded.data(), 1, encoded.size(), out);
    // Closing flushes buffered bytes, so a full disk may first show up here; the file is closed
    // after a short write too.
    bool closed = std::fclose(out) == 0;
    if (written != encoded.size() || !closed) {
        error = file.string() + ": cannot write: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool RgbaImage::ReadPng(const std::filesystem::path& file, RgbaImage& out, std::string& error) {
    std::shared_ptr<const Sprite> sprite = Sprite::LoadPng(file, file.string(), error);
    // `out` is left unchanged on failure.
    if (!sprite) {
        return false;
    }
    out.width = sprite->width();
    out.height = sprite->height();
    out.pixels = sprite->pixels();
    return true;
}
