// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Group keys for venues whose trades carry a number rising by one within
// their market (Deribit "trade_seq", Kraken Futures "seq") and no order id:
// one taker's fills come with consecutive numbers, one time and one side.
// A fill that continues its market's last fill gets that fill's key; any
// other starts a run of its own, so two takers at the same millisecond and
// side are kept apart when another trade lies between them.

#include "TakerOrder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::venues {

class FillRuns {
public:
    // More markets than this on one feed is no feed: the runs start over.
    static constexpr std::size_t MaxMarkets = 64;

    // Never 0.
    std::uint64_t key(std::string_view symbol, std::int64_t number, std::int64_t timeMs,
                      TakerSide side);

private:
    struct Last {
        std::string symbol;
        std::int64_t number = 0;
        std::int64_t timeMs = 0;
        TakerSide side = TakerSide::Buy;
        std::uint64_t key = 0;
    };
    std::vector<Last> markets_;
    std::uint64_t begun_ = 0;
};

} // namespace tw::venues
