// The save file: any bytes as save.db, opened, read, written and reopened as the game would,
// with the game's own repair of what it reads.

#include "ContentRoot.h"
#include "platform/KeyValueStore.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    static const fs::path folder =
        fs::temp_directory_path() / ("dronerun-fuzz-store-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "save.db").string();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        KeyValueStore store(path);
        const int level = store.GetInt("level", 1);
        store.SetInt("level", level < 1 ? 1 : level);
        store.SetInt("money", store.GetInt("money", 0));
        store.DeleteKey("tutorial");
        store.Save();
    }
    KeyValueStore reopened(path);
    (void)reopened.GetInt("level", 1);
    return 0;
}
