/*
 * The first Instance() call builds the scratch folder, and later calls reuse it. Files are linked
 * rather than copied, while the process id in the folder's name keeps fuzzers running side by side
 * apart.
 */
#include "ContentRoot.h"

#include "platform/Log.h"

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

ContentRoot& ContentRoot::Instance() {
    static ContentRoot root;
    return root;
}

ContentRoot::ContentRoot() {
    root_ = fs::temp_directory_path() / ("dronerun-fuzz-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    const fs::path content = DRONERUN_CONTENT_DIR;
    for (const fs::directory_entry& entry : fs::directory_iterator(content)) {
        const fs::path target = root_ / entry.path().filename();
        if (entry.is_directory()) {
            // Subfolders are real directories with links inside: linking the folder itself would
            // make Write() create its file in the game's own content.
            fs::create_directories(target);
            for (const fs::directory_entry& inner : fs::directory_iterator(entry.path())) {
                fs::create_symlink(inner.path(), target / inner.path().filename());
            }
        } else {
            fs::create_symlink(entry.path(), target);
        }
    }
}

ContentRoot::~ContentRoot() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void ContentRoot::Write(const std::string& relative, const uint8_t* data, size_t size) const {
    const fs::path file = root_ / relative;
    std::error_code ec;
    // Removes a link of the same name first, since opening it would truncate the game file it
    // points to.
    fs::remove(file, ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void QuietLog() {
    static const bool quiet = [] {
        Log::SetSink([](LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
}
