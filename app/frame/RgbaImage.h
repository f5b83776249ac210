#pragma once
// A picture read back from the renderer: 8-bit RGBA, rows from the top down as PNG files keep
// them. Written as PNG for screenshots and `dronerun shot`, read back (through the engine's
// PNG decoder) by the reference-image tests.

#include "core/Color.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

    // Column x, row y counted from the top.
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    Color ColorAt(int x, int y) const;

    // False with the reason, naming the file, in `error`.
    bool WritePng(const std::filesystem::path& file, std::string& error) const;
    static bool ReadPng(const std::filesystem::path& file, RgbaImage& out, std::string& error);
};
