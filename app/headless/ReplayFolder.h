#pragma once
// Where replays are kept: the "replays" folder beside the save file, in the data folder
// ($XDG_DATA_HOME/dronerun/replays, else ~/.local/share/dronerun/replays). Every play leaves
// run-<local time>-level-<N>.jsonl there and only the newest KEEP of those are kept; a replay
// asked for with F9 is named f9-<local time>-level-<N>.jsonl and is never removed. A second
// replay in the same second gets "-2", "-3", ... before the level.

#include "app/headless/Replay.h"

#include <ctime>
#include <filesystem>
#include <string>

class ReplayFolder {
public:
    explicit ReplayFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}
    static std::filesystem::path Default();

    const std::filesystem::path& dir() const { return dir_; }

    // Writes `replay` as a run's replay (kept: false, the newest KEEP stay) or as one asked for.
    // The path written, or empty with one line in `error`.
    std::filesystem::path Save(const Replay& replay, bool kept, std::time_t now, std::string& error) const;

    // The run replays in the folder, oldest first.
    std::vector<std::filesystem::path> Runs() const;

    static constexpr int KEEP = 20;

private:
    void Prune() const;

    std::filesystem::path dir_;
};
