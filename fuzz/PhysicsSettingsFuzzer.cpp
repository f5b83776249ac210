// physics.json: the layer names, the collision matrix and gravity.

#include "ContentRoot.h"
#include "platform/physics/PhysicsSettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    PhysicsSettings settings;
    std::vector<std::string> errors;
    // Views the fuzzer's buffer without a copy; the length is passed along because the bytes need
    // not end in a zero.
    PhysicsSettings::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "physics.json",
                           settings, errors);
    return 0;
}
