#include "app/headless/ReplayFolder.h"

#include "platform/KeyValueStore.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* RUN_PREFIX = "run-";
constexpr const char* KEPT_PREFIX = "f9-";

} // namespace

fs::path ReplayFolder::Default() {
    return fs::path(KeyValueStore::DefaultPath()).parent_path() / "replays";
}

fs::path ReplayFolder::Save(const Replay& replay, bool kept, std::time_t now, std::string& error) const {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        error = "cannot make the replay folder " + dir_.string() + ": " + ec.message();
        return {};
    }
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = std::string(kept ? KEPT_PREFIX : RUN_PREFIX) + stamp;
    const std::string level = "-level-" + std::to_string(replay.playedLevel) + ".jsonl";
    fs::path path = dir_ / (stem + level);
    for (int n = 2; fs::exists(path, ec); ++n) {
        path = dir_ / (stem + "-" + std::to_string(n) + level);
    }
    if (!replay.Write(path, error)) {
        return {};
    }
    if (!kept) {
        Prune();
    }
    return path;
}

std::vector<fs::path> ReplayFolder::Runs() const {
    struct Found {
        fs::file_time_type time;
        fs::path path;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir_, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && name.starts_with(RUN_PREFIX) && name.ends_with(".jsonl")) {
            found.push_back({it->last_write_time(ec), it->path()});
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time != b.time ? a.time < b.time : a.path < b.path;
    });
    std::vector<fs::path> runs;
    for (Found& f : found) {
        runs.push_back(std::move(f.path));
    }
    return runs;
}

void ReplayFolder::Prune() const {
    std::vector<fs::path> runs = Runs();
    std::error_code ec;
    for (size_t i = 0; i + KEEP < runs.size(); ++i) {
        fs::remove(runs[i], ec);
    }
}
