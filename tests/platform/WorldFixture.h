#pragma once
// A small headless world for engine tests: no save file, fixed 1/60 s frames.

#include "platform/Entity.h"
#include "platform/World.h"

#include <string>
#include <vector>

inline WorldOptions TestWorldOptions() {
    WorldOptions options;
    options.contentRoot = DRONERUN_CONTENT_DIR;
    options.savePath = ":memory:";
    options.seed = 1234u;
    return options;
}

struct WorldTest {
    World world{TestWorldOptions()};
};
