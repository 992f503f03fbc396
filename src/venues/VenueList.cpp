// SPDX-License-Identifier: GPL-3.0-or-later
#include "VenueList.h"

#include "BinanceAdapter.h"
#include "BitgetAdapter.h"
#include "BitmexAdapter.h"
#include "BybitAdapter.h"
#include "CoinbaseAdapter.h"
#include "DeribitAdapter.h"
#include "HyperliquidAdapter.h"
#include "KrakenFuturesAdapter.h"
#include "OkxAdapter.h"

#include <array>

namespace tw::venues {

namespace {

// Pairs each venue id with a function that builds its adapter, in one constant table: venueList()
// hands out a view of that table, makeAdapter() searches it, and this template gives each adapter
// class a builder of the same signature, so its address fits in VenueEntry::make.
template <typename Adapter> std::unique_ptr<VenueAdapter> make() {
    return std::make_unique<Adapter>();
}

// clang-format off
constexpr std::array Venues = {
    VenueEntry{BitmexAdapter::Id,   &make<BitmexAdapter>},
    VenueEntry{BinanceAdapter::Id,  &make<BinanceAdapter>},
    VenueEntry{BybitAdapter::Id,    &make<BybitAdapter>},
    VenueEntry{OkxAdapter::Id,      &make<OkxAdapter>},
    VenueEntry{CoinbaseAdapter::Id, &make<CoinbaseAdapter>},
    VenueEntry{HyperliquidAdapter::Id, &make<HyperliquidAdapter>},
    VenueEntry{BitgetAdapter::Id,   &make<BitgetAdapter>},
    VenueEntry{DeribitAdapter::Id,  &make<DeribitAdapter>},
    VenueEntry{KrakenFuturesAdapter::Id, &make<KrakenFuturesAdapter>},
};
// clang-format on

} // namespace

// The view stays valid for the whole run, because the table has static storage.
std::span<const VenueEntry> venueList() {
    return Venues;
}

// Scans in table order, so the first entry with an equal id wins; the caller owns the adapter it
// gets.
std::unique_ptr<VenueAdapter> makeAdapter(std::string_view id) {
    for (const VenueEntry& entry : Venues)
        if (entry.id == id)
            return entry.make();
    return nullptr;
}

} // namespace tw::venues
