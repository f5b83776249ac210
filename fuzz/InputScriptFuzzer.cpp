// `sim --input` scripts: one JSON pointer event a line.

#include "ContentRoot.h"
#include "app/headless/InputScript.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    InputScript script;
    std::vector<std::string> errors;
    InputScript::Parse(in, "fuzz.jsonl", script, errors);
    return 0;
}
