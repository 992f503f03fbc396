// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinanceAdapter.h"
#include "BinanceLiquidations.h"
#include "BitmexAdapter.h"
#include "BitmexLiquidations.h"
#include "BybitAdapter.h"
#include "BybitLiquidations.h"
#include "DeribitAdapter.h"
#include "DeribitLiquidations.h"
#include "KrakenFuturesAdapter.h"
#include "KrakenFuturesLiquidations.h"
#include "OkxAdapter.h"
#include "OkxLiquidations.h"

namespace tw::venues {

// Picks the parser by comparing the venue id with each adapter's own Id constant, so the ids
// cannot drift apart, and gives the caller ownership of a new parser on every call.
std::unique_ptr<LiquidationParser> makeLiquidationParser(std::string_view venue,
                                                         std::span<const std::string> symbols) {
    if (venue == BitmexAdapter::Id)
        return std::make_unique<BitmexLiquidations>();
    if (venue == BinanceAdapter::Id)
        return std::make_unique<BinanceLiquidations>();
    if (venue == BybitAdapter::Id)
        return std::make_unique<BybitLiquidations>();
    // This parser needs the markets: its one channel brings every swap, and it does the filtering
    // itself.
    if (venue == OkxAdapter::Id)
        return std::make_unique<OkxLiquidations>(symbols);
    if (venue == DeribitAdapter::Id)
        return std::make_unique<DeribitLiquidations>(symbols);
    if (venue == KrakenFuturesAdapter::Id)
        return std::make_unique<KrakenFuturesLiquidations>(symbols);
    // The comparison is exact, so "OKX" in capitals ends here too; callers must test the pointer
    // before use.
    return nullptr;
}

} // namespace tw::venues
