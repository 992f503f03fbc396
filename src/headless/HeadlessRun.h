// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"

namespace tw {

// --headless: runs until SIGTERM, SIGINT or SIGHUP (or, with --replay, until
// the replay has played and its last whale window is summed up), then writes
// what is buffered, closes the history whole and returns the exit status:
// 0, or 1 when the replay could not be read. Builds a QCoreApplication: no
// display needed.
int runHeadless(const CommandLine& commandLine, int argc, char* argv[]);

} // namespace tw
