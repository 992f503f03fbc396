// SPDX-License-Identifier: GPL-3.0-or-later
#include "AssetBook.h"

#include "BaseAsset.h"
#include "VenueList.h"

namespace tw::radar {

// Finds a market's asset, working it out at the first request and answering from the kept entries
// after that. An entry copies the names, as the caller's views may not outlive the call.
const std::string& AssetBook::assetOf(std::string_view venue, std::string_view symbol) {
    for (const Entry& entry : entries_)
        if (entry.symbol == symbol && entry.venue == venue)
            return entry.asset;
    const auto adapter = venues::makeAdapter(venue);
    std::string asset = adapter ? adapter->baseAsset(symbol) : venues::commonBaseAsset(symbol);
    entries_.push_back({std::string(venue), std::string(symbol), std::move(asset)});
    return entries_.back().asset;
}

// Splits at the first colon, so "a:b:c" is venue "a" and symbol "b:c"; without a colon the venue
// is empty.
const std::string& AssetBook::assetOfMarket(std::string_view market) {
    const std::size_t colon = market.find(':');
    if (colon == std::string_view::npos)
        return assetOf({}, market);
    return assetOf(market.substr(0, colon), market.substr(colon + 1));
}

} // namespace tw::radar
