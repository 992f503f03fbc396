// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <memory>

namespace tw {

// The platform layer of the desktop this build targets.
std::unique_ptr<Platform> createDesktopPlatform();

} // namespace tw
