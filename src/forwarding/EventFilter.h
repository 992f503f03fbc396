// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlertEvent.h"
#include "DestinationConfig.h"

namespace tw::forwarding {

// Whether a destination takes the event; a test message always passes.
bool filterPasses(const DestinationFilter& filter, const AlertEvent& event);

} // namespace tw::forwarding
