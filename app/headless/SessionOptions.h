#pragma once
// What every command that plays the game asks of its run: the level, the rules, the save, the
// logical screen, the frame time, the seed and the content. Each command's own options extend it
// (SimOptions, ShotOptions, PlayOptions); GameSession turns it into the World's options.

#include "app/headless/ContentLocation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class PlatformChoice { Phone, Editor };

struct Replay;

struct PixelSize {
    int width = 1080;
    int height = 1920;

    bool operator==(const PixelSize&) const = default;
};

struct SessionOptions {
    std::optional<int> level;
    PlatformChoice platform = PlatformChoice::Phone;
    // Unset means the per-user save file; ":memory:" keeps nothing.
    std::optional<std::string> savePath;
    PixelSize size;
    double dt = 1.0 / 60.0;
    std::optional<uint32_t> seed;
    std::string contentDir = ContentLocation::Default().string();

    bool operator==(const SessionOptions&) const = default;
};

// The game in a window (the desktop and the browser front ends).
struct PlayOptions : SessionOptions {
    bool fullscreen = false;
    // Print frame-time statistics when the window closes.
    bool frameStats = false;
    // Empty means the default interface font.
    std::string fontPath;
    // Reload the content when it changes (see LiveReload).
    bool watch = false;
    // Keep a replay of the run in the replay folder (see ReplayFolder); empty: the default one.
    bool record = true;
    std::string replayDir;
    std::optional<std::string> traceFile;
    // A recorded run to show instead of a player's (input ignored but Escape and R).
    std::shared_ptr<const Replay> replay;
};
