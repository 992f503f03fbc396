// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventFilter.h"

namespace tw::forwarding {

// Decides by an event's kind which of a destination's filter settings applies to it.
bool filterPasses(const DestinationFilter& filter, const AlertEvent& event) {
    switch (event.kind) {
    case AlertKind::WhaleOrder:
        // Level 0 has to be ruled out first, or every level from 0 up would pass; with 2, levels 2
        // and higher do.
        return filter.minLevel > 0 && event.level >= filter.minLevel;
    case AlertKind::Summary:
        return filter.summaries;
    case AlertKind::Signal:
        return filter.tradingSignals;
    case AlertKind::Liquidation:
        return filter.liquidations && event.usd >= filter.liquidationMinUsd;
    case AlertKind::Test:
        return true;
    }
    return false;
}

} // namespace tw::forwarding
