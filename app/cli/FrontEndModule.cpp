/*
 * Locates the desktop front end's shared library at run time and returns the table it exports.
 * Load answers with the cached table, or takes the file named in the environment, or else the
 * first existing path from Candidates, and hands that file to LoadFile. LoadFile opens the
 * library, calls its entry function and refuses a table whose version or option sizes differ.
 */
#include "app/cli/FrontEndModule.h"

#include <cstdlib>
#include <dlfcn.h>
#include <system_error>

namespace {

constexpr const char* MODULE_FILE = "dronerun-desktop.so";

} // namespace

std::vector<std::filesystem::path> FrontEndModule::Candidates(const std::filesystem::path& executable) {
    std::filesystem::path folder = executable.parent_path();
    return {folder / MODULE_FILE, folder / DRONERUN_FRONT_END_FROM_BIN / MODULE_FILE};
}

const FrontEnd* FrontEndModule::LoadFile(const std::filesystem::path& file, std::string& error) {
    // Bound in full now, so a module that does not fit this program fails here with the
    // missing name rather than at some later call.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        error = "cannot load the desktop front end " + file.string() + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<FrontEndEntry>(::dlsym(handle, FRONT_END_ENTRY));
    const FrontEnd* frontEnd = entry ? entry() : nullptr;
    // Null is ruled out first and the version compared before the sizes are read. The sizes catch
    // a module compiled with another layout of the option structs, which would read their fields
    // at wrong offsets.
    if (frontEnd == nullptr || frontEnd->version != FrontEnd::INTERFACE ||
        frontEnd->playOptionsSize != sizeof(PlayOptions) ||
        frontEnd->shotOptionsSize != sizeof(ShotOptions)) {
        error = "the desktop front end " + file.string() + " does not belong to this program (" +
                (entry ? "built from other sources" : std::string("it has no ") + FRONT_END_ENTRY) +
                "); reinstall dronerun";
        ::dlclose(handle);
        return nullptr;
    }
    // Never closed: the module's code may still be on the stack of whatever it left behind
    // (threads, handlers registered at exit).
    return frontEnd;
}

const FrontEnd* FrontEndModule::Load(std::string& error) {
    static const FrontEnd* loaded = nullptr;
    if (loaded != nullptr) {
        return loaded;
    }
    if (const char* named = std::getenv("DRONERUN_FRONT_END"); named != nullptr && *named != '\0') {
        // Only success is remembered: a null result leaves `loaded` null, so the next call tries
        // again. A named file that fails does not fall back to the search below.
        return loaded = LoadFile(named, error);
    }
    std::error_code failure;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) {
        error = "cannot find the desktop front end " + std::string(MODULE_FILE) +
                ": the program's own place is unknown (" + failure.message() + ")";
        return nullptr;
    }
    std::vector<std::filesystem::path> candidates = Candidates(executable);
    for (const std::filesystem::path& file : candidates) {
        // A path that cannot be examined counts as absent. The first file that exists decides: if
        // it fails to load, the other is not tried.
        if (std::filesystem::exists(file, failure)) {
            return loaded = LoadFile(file, error);
        }
    }
    error = "the desktop front end " + candidates.back().lexically_normal().string() +
            " is missing (nor is it beside the program); play and shot need it, sim, validate and "
            "balance do not";
    return nullptr;
}
