// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The asset of each market seen, asked of its venue's adapter once per
// market (VenueAdapter::baseAsset) and kept: a lookup per order is a
// comparison of names, no adapter is built on the trade path.

#include <deque>
#include <string>
#include <string_view>

namespace tw::radar {

class AssetBook {
public:
    // A venue not in the venue list reads its symbols the common way.
    const std::string& assetOf(std::string_view venue, std::string_view symbol);
    // "venue:symbol", as the history names markets.
    const std::string& assetOfMarket(std::string_view market);

private:
    struct Entry {
        std::string venue;
        std::string symbol;
        std::string asset;
    };
    std::deque<Entry> entries_; // references stay valid as it grows
};

} // namespace tw::radar
