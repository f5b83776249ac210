// One content JSON file checked as `dronerun validate` checks it: parsed, then read as a scene,
// template, level, material or data asset by the folder it lies in (FUZZ_FOLDER, set per target)
// and built into a scratch world. Every input must end in faults or a clean build, never a crash.

#include "ContentRoot.h"
#include "platform/World.h"
#include "platform/content/Content.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string relative = std::string(FUZZ_FOLDER) + "/fuzz-input.json";
    ContentRoot::Instance().Write(relative, data, size);
    WorldOptions options;
    options.contentRoot = ContentRoot::Instance().path();
    options.savePath = ":memory:";
    World scratch(options);
    std::vector<std::string> faults;
    scratch.content().CheckFile(scratch, relative, faults);
    return 0;
}
