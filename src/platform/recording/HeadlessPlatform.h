// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DebugOutput.h"
#include "NullPlatform.h"

namespace tw {

// --headless: no sounds, no notifications, no desktop; the debugger lines go
// where the window's go.
class HeadlessPlatform : public NullPlatform {
public:
    void debugOutput(const QString& line) override { writeDebugLine(line); }
};

} // namespace tw
