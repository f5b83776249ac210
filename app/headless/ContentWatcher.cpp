/*
 * Gathers changed file names from one of two sources, kernel events or repeated scans, into one
 * set that Poll empties once no new change has been noted for a while. The constructor settles the
 * source for the object's whole life: inotify_ at 0 or above means events, -1 means scans. Both
 * sources pass through Note, which filters names and restarts the quiet period. All work happens
 * inside Poll, on the caller's thread.
 */
#include "app/headless/ContentWatcher.h"

#include <cerrno>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_MODIFY;

// Editors' scratch files are no content, nor is a file without an extension (sed -i and others
// write one beside the file they change, then move it over).
bool Ignored(const std::string& name) {
    const fs::path path(name);
    const std::string file = path.filename().string();
    return file.empty() || file[0] == '.' || file.back() == '~' || !path.has_extension() ||
           file.ends_with(".swp") || file.ends_with(".tmp") || file.ends_with(".partial");
}

} // namespace

ContentWatcher::ContentWatcher(fs::path root, Mode mode) : root_(std::move(root)) {
    if (mode == Mode::Auto) {
        // Non-blocking, so that ReadEvents gets an error instead of waiting when the queue is
        // empty.
        inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_ >= 0) {
            WatchTree(root_);
            // No watch at all means even the root was refused; the descriptor is given up so that
            // the scan branch below takes over.
            if (watches_.empty()) {
                close(inotify_);
                inotify_ = -1;
            }
        }
    }
    if (inotify_ < 0) {
        // The starting state is the baseline, so files already there are not reported as changes
        // by the first Poll.
        stamps_ = Scan();
        nextScan_ = Clock::now();
    }
}

ContentWatcher::~ContentWatcher() {
    if (inotify_ >= 0) {
        close(inotify_);
    }
}

void ContentWatcher::WatchTree(const fs::path& folder) {
    const int wd = inotify_add_watch(inotify_, folder.c_str(), EVENTS);
    if (wd < 0) {
        return;
    }
    // Events carry only the watch number, so the folder is kept to rebuild full paths.
    watches_[wd] = folder;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec)) {
            WatchTree(it->path());
        }
    }
}

// Takes a path from the root. An ignored name does not touch lastChange_, so scratch files cannot
// delay a hand-over, and the set keeps a file noted several times as one entry.
void ContentWatcher::Note(const std::string& relative) {
    if (!Ignored(relative)) {
        changed_.insert(relative);
        lastChange_ = Clock::now();
    }
}

void ContentWatcher::ReadEvents() {
    alignas(inotify_event) char buffer[16384];
    while (true) {
        const ssize_t got = read(inotify_, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: a fixed header, then len bytes of padded name. The step is
            // taken before the checks below, so that their continue moves on to the next record.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            auto folder = watches_.find(event->wd);
            // An event about the watched folder itself has no name, and there is no file to
            // report.
            if (folder == watches_.end() || event->len == 0) {
                continue;
            }
            const fs::path path = folder->second / event->name;
            if ((event->mask & IN_ISDIR) != 0) {
                // A new folder is watched from now on, and what is already in it counts.
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                    // Watch first, list second: a file made between the two steps is still caught
                    // by the watch. One seen by both is merged in the set.
                    WatchTree(path);
                    std::error_code ec;
                    for (auto it = fs::recursive_directory_iterator(path, ec);
                         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                        if (it->is_regular_file(ec)) {
                            Note(it->path().lexically_relative(root_).generic_string());
                        }
                    }
                }
                continue;
            }
            Note(path.lexically_relative(root_).generic_string());
        }
    }
}

std::map<std::string, ContentWatcher::Stamp> ContentWatcher::Scan() const {
    std::map<std::string, Stamp> stamps;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // A separate error code, so a file that vanishes during the scan does not set ec and end
        // the loop early.
        std::error_code fileError;
        if (it->is_regular_file(fileError)) {
            stamps[it->path().lexically_relative(root_).generic_string()] = {it->file_size(fileError),
                                                                             it->last_write_time(fileError)};
        }
    }
    return stamps;
}

std::vector<std::string> ContentWatcher::Poll() {
    if (inotify_ >= 0) {
        ReadEvents();
    } else if (Clock::now() >= nextScan_) {
        nextScan_ = Clock::now() +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(POLL_SECONDS));
        std::map<std::string, Stamp> now = Scan();
        for (const auto& [name, stamp] : now) {
            auto before = stamps_.find(name);
            // Any difference counts, so a file replaced by an older copy is reported too.
            if (before == stamps_.end() || !(before->second == stamp)) {
                Note(name);
            }
        }
        // The opposite comparison finds removed files, which are in the old scan only.
        for (const auto& [name, stamp] : stamps_) {
            if (!now.contains(name)) {
                Note(name);
            }
        }
        stamps_ = std::move(now);
    }
    // Changes noted at 0.00 s and 0.10 s are handed over together, from 0.25 s on. The time is
    // when the change was noted here, not the file's own.
    if (changed_.empty() || Clock::now() - lastChange_ < std::chrono::duration<double>(SETTLE_SECONDS)) {
        return {};
    }
    std::vector<std::string> changed(changed_.begin(), changed_.end());
    changed_.clear();
    return changed;
}
