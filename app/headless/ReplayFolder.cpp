/*
 * Writes replays into one folder under names built from the local time, and deletes the oldest
 * runs beyond a fixed number. The names are the only index: Save puts together prefix, stamp,
 * optional number and level, and Runs parses them back out to order the files. Numbering and
 * pruning both rest on that list, so the building and the parsing of names have to change
 * together.
 */
#include "app/headless/ReplayFolder.h"

#include "platform/KeyValueStore.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* RUN_PREFIX = "run-";
// Must not begin with the run prefix, or Runs would list these files and Prune would delete them.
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
    // Numbered past every replay of the same second, even one pruned already, so the order of
    // the names stays the order of the runs.
    int n = 1;
    fs::path path = dir_ / (stem + level);
    auto numbered = [&](int number) {
        return dir_ / (number == 1 ? stem + level : stem + "-" + std::to_string(number) + level);
    };
    if (!kept) {
        for (const fs::path& run : Runs()) {
            const std::string name = run.filename().string();
            if (name.starts_with(stem)) {
                const std::string rest = name.substr(stem.size());
                // A name without a number counts as 1, so the next is 2. For "-2-level-3.jsonl"
                // the dash is skipped, atoi stops at the second dash and gives 2, and the next is
                // 3.
                n = std::max(n, rest.starts_with("-level-") ? 2 : std::atoi(rest.c_str() + 1) + 1);
            }
        }
        path = numbered(n);
    }
    while (fs::exists(path, ec)) {
        path = numbered(++n);
    }
    if (!replay.Write(path, error)) {
        return {};
    }
    // Only reached after a successful write, so a failed save costs no older replay.
    if (!kept) {
        Prune();
    }
    return path;
}

std::vector<fs::path> ReplayFolder::Runs() const {
    // Oldest first by the moment in the name, then by the number a same-second replay got.
    struct Found {
        std::string stamp;
        int number;
        fs::path path;
    };
    std::vector<Found> found;
    const size_t prefix = std::string_view(RUN_PREFIX).size();
    constexpr size_t STAMP = std::string_view("YYYYmmdd-HHMMSS").size();
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir_, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length check also guards the substr below, which throws when it starts past the end.
        if (!it->is_regular_file(ec) || !name.starts_with(RUN_PREFIX) || !name.ends_with(".jsonl") ||
            name.size() < prefix + STAMP) {
            continue;
        }
        int number = 1;
        const std::string rest = name.substr(prefix + STAMP);
        if (!rest.starts_with("-level-")) {
            number = std::atoi(rest.c_str() + 1);
        }
        found.push_back({name.substr(prefix, STAMP), number, it->path()});
    }
    // Numbers compare as integers, so "-10" comes after "-2", which sorting the names as text
    // would not give.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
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
    // With 23 runs and KEEP at 20, indices 0 to 2 go. Adding KEEP instead of subtracting it keeps
    // the unsigned size from wrapping when there are fewer.
    for (size_t i = 0; i + KEEP < runs.size(); ++i) {
        fs::remove(runs[i], ec);
    }
}
