#pragma once
// Linked GL programs kept on disk between runs, where the driver can hand them out
// (GL_NUM_PROGRAM_BINARY_FORMATS > 0): a program whose full source was built before is loaded
// from its binary instead of being compiled and linked again. One file, by default
// $XDG_CACHE_HOME/dronerun/programs.bin (else ~/.cache/dronerun/programs.bin), holding the
// identity of the driver that made it (vendor, renderer and version) and, for each program,
// a hash of its whole source with the driver's binary. A file of another driver, a damaged or
// truncated one, or one from an older layout is ignored as a whole and rewritten; a binary
// the driver refuses is compiled from source again and replaced. The cache never makes a build
// fail: at worst every program is compiled as if there were none.

#include "app/render/Gl.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class GlProgramCache {
public:
    struct Binary {
        GLenum format = 0;
        std::vector<uint8_t> data;
    };

    // A cache for the driver named `driverIdentity`, kept in `file` (empty: kept nowhere).
    GlProgramCache(std::filesystem::path file, std::string driverIdentity);

    // The default file for the user, or empty when neither XDG_CACHE_HOME nor HOME is set.
    static std::filesystem::path DefaultFile();
    // The current context's vendor, renderer and version, and whether it hands out binaries.
    static std::string CurrentDriver();
    static bool DriverHasBinaries();

    // The hash programs are filed under: of everything the driver is given to build one.
    static uint64_t Key(std::string_view source);

    // Reads the file; false (and an empty cache) when it is missing, damaged or another
    // driver's.
    bool Load();
    // Writes the file if anything changed since it was read, through a temporary file so a
    // reader never sees half of one. False with the reason in `error`.
    bool Save(std::string& error);

    const Binary* Find(uint64_t key) const;
    void Store(uint64_t key, Binary binary);
    void Forget(uint64_t key);

    size_t size() const { return entries_.size(); }
    // Programs loaded from their binaries so far (counted by GlShader).
    int hits = 0;

private:
    std::filesystem::path file_;
    std::string driver_;
    std::unordered_map<uint64_t, Binary> entries_;
    bool changed_ = false;
};
