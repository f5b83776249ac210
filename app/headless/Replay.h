#pragma once
// One recorded run of the game: what it started from (the level asked for, the rules, the
// logical screen, the seed, the saved values, a hash of the content) and, frame by frame, the
// time step the front end gave the World and the pointer events it handed over before that step;
// a restart of the scene (R in the window) is an entry of its own. Played back into a fresh World
// built from the same start, it is the same run, frame for frame.
//
// The file is JSON lines (the README describes it): a header object, then one array per entry.
// Read never throws and never crashes on a bad file: a damaged, truncated or newer-format file
// gives one line naming the file and what is wrong.

#include "app/headless/SessionOptions.h"
#include "platform/PointerInput.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ReplayEntry {
    // A restart of the scene before the frame; otherwise a frame of `dt` seconds with `events`
    // handed to the World first.
    bool restart = false;
    float dt = 0.0f;
    std::vector<PointerEvent> events;
};

struct Replay {
    static constexpr int VERSION = 1;
    static constexpr const char* FORMAT = "dronerun-replay";

    // The --level asked for, if any; the level the run played (known after its first frame).
    std::optional<int> level;
    int playedLevel = 0;
    int levelIndex = -1;
    PlatformChoice platform = PlatformChoice::Phone;
    PixelSize size;
    uint32_t seed = 0;
    std::string contentHash;
    std::map<std::string, int, std::less<>> store;
    std::vector<ReplayEntry> entries;

    // The session a playback starts from: this replay's start on `contentDir`, keeping nothing.
    SessionOptions Session(const std::string& contentDir) const;
    // The recorded seconds of play up to entry `end`.
    double Seconds(size_t end) const;
    double Seconds() const { return Seconds(entries.size()); }

    // False with one line in `error` when the file cannot be written.
    bool Write(const std::filesystem::path& file, std::string& error) const;
    // False with one line in `error` ("<file>: ...") for a missing, damaged, truncated or
    // newer-format file.
    static bool Read(const std::filesystem::path& file, Replay& replay, std::string& error);
};
