/*
 * Picks the content folder by trying the environment, the installed layout and the build's own
 * path in turn; only the installed one is checked to exist.
 */
#include "app/headless/ContentLocation.h"

#include <cstdlib>
#include <system_error>

namespace ContentLocation {

std::filesystem::path BesideExecutable(const std::filesystem::path& executable) {
    // Two steps up: /opt/game/bin/dronerun gives /opt/game, then /opt/game/share/dronerun/content.
    return executable.parent_path().parent_path() / "share" / "dronerun" / "content";
}

std::filesystem::path Default() {
    // A variable set to empty text counts as unset.
    if (const char* fromEnvironment = std::getenv("DRONERUN_CONTENT"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path installed = BesideExecutable(executable);
        if (std::filesystem::is_directory(installed, error)) {
            return installed;
        }
    }
    return DRONERUN_SOURCE_CONTENT_DIR;
}

} // namespace ContentLocation
