#pragma once
// Tells which files under a content folder changed: written, created, moved in, removed (files
// with an extension; editors' scratch and backup files are passed over). On Linux it listens
// with inotify (every folder under the root, and folders made later); where
// inotify is missing or refuses (no more watches), it compares every file's size and time every
// POLL_SECONDS. Changes are handed over once the folder has been quiet for SETTLE_SECONDS, so an
// editor's save (a temporary file, then a rename) is one change, and always within a second.
//
// Poll is called from the front end's loop; it never blocks.

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

class ContentWatcher {
public:
    enum class Mode { Auto, Poll };

    explicit ContentWatcher(std::filesystem::path root, Mode mode = Mode::Auto);
    ~ContentWatcher();
    ContentWatcher(const ContentWatcher&) = delete;
    ContentWatcher& operator=(const ContentWatcher&) = delete;

    // "inotify" or "polling".
    const char* how() const { return inotify_ >= 0 ? "inotify" : "polling"; }

    // The files (paths from the root, with "/") changed since the last hand-over, sorted, once
    // the folder has settled; empty otherwise.
    std::vector<std::string> Poll();

    static constexpr double SETTLE_SECONDS = 0.15;
    static constexpr double POLL_SECONDS = 0.25;

private:
    using Clock = std::chrono::steady_clock;
    struct Stamp {
        std::uintmax_t size;
        std::filesystem::file_time_type time;
        bool operator==(const Stamp&) const = default;
    };

    void WatchTree(const std::filesystem::path& folder);
    void ReadEvents();
    std::map<std::string, Stamp> Scan() const;
    void Note(const std::string& relative);

    std::filesystem::path root_;
    int inotify_ = -1;
    std::map<int, std::filesystem::path> watches_;
    std::map<std::string, Stamp> stamps_;
    Clock::time_point nextScan_;
    std::set<std::string> changed_;
    Clock::time_point lastChange_;
};
