#pragma once
// A throw-away content root for asset tests: files are written into a fresh directory that is
// removed again when the test ends.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TempContent {
public:
    TempContent();
    ~TempContent();
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Writes a file under the root, making its folders; returns its full path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;
    std::filesystem::path Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    // Writes an RGBA image (top row first) as a PNG file.
    std::filesystem::path WritePng(const std::string& relative, int width, int height,
                                   const std::vector<uint8_t>& rgba) const;

private:
    std::filesystem::path root_;
};
