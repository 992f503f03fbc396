#pragma once

#include "CommandLine.h"

namespace tw {

// --headless: runs until SIGTERM or SIGINT, then writes what is buffered
// and returns the exit status. Builds a QCoreApplication: no display needed.
int runHeadless(const CommandLine& commandLine, int argc, char* argv[]);

} // namespace tw
