#pragma once
// The fuzz targets' content folder: a scratch copy of the game's content/ made of links, where
// a target writes its input as one more file, so references to the game's own templates,
// materials and sprites still resolve. Made once per process, removed at exit.

#include <filesystem>
#include <string>

class ContentRoot {
public:
    static ContentRoot& Instance();

    const std::filesystem::path& path() const { return root_; }
    // Writes `size` bytes as the file at `relative` (its folder must exist in content/).
    void Write(const std::string& relative, const uint8_t* data, size_t size) const;

private:
    ContentRoot();
    ~ContentRoot();

    std::filesystem::path root_;
};

// Silences the log for the whole run: the targets feed the loaders garbage, and every fault they
// report is expected.
void QuietLog();
