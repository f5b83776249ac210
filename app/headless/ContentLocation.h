#pragma once
// Where the game's content folder is when the command line does not say: the DRONERUN_CONTENT
// environment variable if set; else share/dronerun/content beside the executable's bin/ folder
// (an installed or moved copy runs from any working folder); else the source tree's content/
// folder this program was built from (a program run from its build tree).

#include <filesystem>

namespace ContentLocation {

std::filesystem::path Default();

// The installed location for an executable at `executable`: <prefix>/share/dronerun/content for
// <prefix>/bin/dronerun.
std::filesystem::path BesideExecutable(const std::filesystem::path& executable);

} // namespace ContentLocation
