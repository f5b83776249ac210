#pragma once
// The World options the drawing tests share: the game's content, a save in memory and a fixed
// seed, so every test sees the same run.

#include "platform/World.h"

#include <string>

inline WorldOptions DesktopWorldOptions(const std::string& contentRoot = DRONERUN_CONTENT_DIR) {
    WorldOptions options;
    options.contentRoot = contentRoot;
    options.savePath = ":memory:";
    options.seed = 5u;
    return options;
}
