// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a message of each venue's liquidation channel: parse never
// throws, keeps what was in the list, appends only for a liquidation
// message (or a trade message marking some), every record valued and
// sided, and the BitMEX open orders stay bounded.

#include "BitmexLiquidations.h"
#include "LiquidationParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

const std::vector<std::string> Symbols{"XBTUSD",       "BTCUSDT",       "BTC-USDT-SWAP",
                                       "BTC-USD-SWAP", "BTC-PERPETUAL", "PF_XBTUSD",
                                       "PI_XBTUSD"};

void check(tw::venues::LiquidationParser& parser, std::string_view bytes) {
    std::vector<tw::Liquidation> out(1);
    out[0].usd = -7;
    const auto read = parser.parse(bytes, 1, out);
    if (out.empty() || out[0].usd != -7)
        std::abort();
    if (out.size() > 1 && read != tw::venues::LiquidationRead::Liquidations &&
        read != tw::venues::LiquidationRead::TradesToo)
        std::abort();
    for (std::size_t i = 1; i < out.size(); ++i)
        if (!std::isfinite(out[i].usd) || out[i].usd < 0 || !(out[i].price > 0) ||
            out[i].symbol.empty() || out[i].timeMs <= 0)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static tw::venues::BitmexLiquidations bitmex; // its open orders live across inputs
    check(bitmex, bytes);
    if (bitmex.openOrders() > tw::venues::BitmexLiquidations::MaxOpenOrders)
        std::abort();
    for (const std::string_view venue : {"binance", "bybit", "okx", "deribit", "krakenfutures"}) {
        const auto parser = tw::venues::makeLiquidationParser(venue, Symbols);
        check(*parser, bytes);
    }
    return 0;
}
