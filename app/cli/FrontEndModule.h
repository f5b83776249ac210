#pragma once
// Finds and loads the desktop front end module (see app/headless/FrontEnd.h) for the commands
// that draw. It lies beside the program in a build tree and in <prefix>/lib/dronerun for an
// installed program in <prefix>/bin (the DRONERUN_FRONT_END environment variable names another
// file). Loading it brings in SDL and OpenGL; nothing else in the program does.

#include "app/headless/FrontEnd.h"

#include <filesystem>
#include <string>
#include <vector>

class FrontEndModule {
public:
    // The files tried, in order, for a program at `executable`.
    static std::vector<std::filesystem::path> Candidates(const std::filesystem::path& executable);

    // The module's table, loaded once and kept to the end of the process; null with one line
    // in `error` naming the file and why it cannot be used.
    static const FrontEnd* Load(std::string& error);

    // Loads `file` itself (no search).
    static const FrontEnd* LoadFile(const std::filesystem::path& file, std::string& error);
};
