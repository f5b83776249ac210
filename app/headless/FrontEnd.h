#pragma once
// The desktop front end (the window, sound, controllers and the OpenGL renderer) is a module of
// its own that the program loads only for the commands that draw, `play` and `shot`: sim,
// validate and balance then never load SDL or OpenGL. The module holds one entry,
// FRONT_END_ENTRY, returning this table; the program refuses a module whose table was made for
// other types (see FrontEnd::INTERFACE).

#include "app/headless/SessionOptions.h"
#include "app/headless/ShotRunner.h"

#include <string>

struct FrontEnd {
    // Raised whenever the table or the option types it takes change, so a module left from
    // another build is refused rather than called with the wrong layout.
    static constexpr int INTERFACE = 1;
    // What `play` returns when no window can be shown here (the reason is set): the caller then
    // has the bot play headless.
    static constexpr int NO_DISPLAY = -1;

    int version;
    size_t playOptionsSize;
    size_t shotOptionsSize;
    // Plays in a window until it closes: the exit code, or NO_DISPLAY with `reason` set.
    int (*play)(const PlayOptions& options, std::string& reason);
    // Plays headless to the moment asked for and writes its picture: the exit code.
    int (*shot)(ShotOptions options);
};

// The module's one exported name: a function taking nothing and returning const FrontEnd*.
inline constexpr const char* FRONT_END_ENTRY = "dronerun_front_end";
using FrontEndEntry = const FrontEnd* (*)();
