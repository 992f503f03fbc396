// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The asset a market trades, as the radar groups markets: "BTC" for
// XBTUSD, BTCUSDT, BTC-USDT-SWAP and BTC-USD alike. Pure.

#include <string>
#include <string_view>

namespace tw::venues {

// The common reading of a symbol, which VenueAdapter::baseAsset uses unless
// a venue spells its markets otherwise: upper case; the part before the
// first "-", "_" or "/" when there is one ("BTC-USDT-SWAP", "BTCUSD_PERP");
// then without its quote currency at the end (USDT, USDC, FDUSD, BUSD, USD,
// PERP, the first that ends it, and only when something is left:
// "BTCUSDT", "ETHPERP"); a leading multiplier of 1000 or more is dropped
// ("1000PEPEUSDT" is PEPE); "XBT" is BTC. A symbol that none of this
// shortens is its own asset.
std::string commonBaseAsset(std::string_view symbol);

} // namespace tw::venues
