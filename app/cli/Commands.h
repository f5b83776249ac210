#pragma once
// Runs one parsed command (never Help: main prints the usage itself). The command writes its
// results to stdout and its diagnostics to stderr, and returns the process exit code: 0 on
// success, 1 for content faults or a run that could not be carried out, 2 for a replay file that
// cannot be played or an --input file that cannot be read (bad input, like a bad option). Bad
// command-line input never reaches here; it was rejected with exit code 2 by ParseCommandLine.
// Anything thrown is caught by main and reported as one line.

#include "app/cli/CommandLine.h"

int RunCommand(const CommandLine& commandLine);
