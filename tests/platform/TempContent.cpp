/*
 * Creates a uniquely named directory, fills it with text, bytes or PNG images, and deletes it with
 * the object. Both Write forms end in the same code, and missing parent folders are made first.
 */
#include "TempContent.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

TempContent::TempContent() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dronerun-content-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    root_ = pattern;
}

TempContent::~TempContent() {
    std::error_code ec;
    // The error_code form reports failure without throwing, as a destructor must not throw.
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempContent::Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::filesystem::path TempContent::Write(const std::string& relative,
                                         const std::vector<uint8_t>& bytes) const {
    return Write(relative, std::string(bytes.begin(), bytes.end()));
}

std::filesystem::path TempContent::WritePng(const std::string& relative, int width, int height,
                                            const std::vector<uint8_t>& rgba) const {
    std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // Rows are packed at width * 4 bytes, so rgba must hold width * height * 4; zero means
    // failure.
    if (stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file;
}
