// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A venue's liquidation channel: its subscription name and a pure parser
// from one text message to the liquidations it holds. Beside the venue's
// trade adapter, which never reads these messages as trades.

#include "Liquidation.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw::venues {

enum class LiquidationRead : std::uint8_t {
    Liquidations, // a liquidation message; its records appended (possibly none)
    Other,        // not of the liquidation channel: the trade adapter's
    Bad,          // of the channel, but not readable: nothing appended
    // A trade message that marks some of its trades as liquidations (Deribit,
    // Kraken Futures): their records appended, and the message still goes
    // to the trade adapter, since each is also a taker's trade.
    TradesToo,
};

class LiquidationParser {
public:
    virtual ~LiquidationParser() = default;

    // The channel or topic to subscribe to for one market ("btcusdt@forceOrder").
    virtual std::string channel(std::string_view symbol) const = 0;
    // Adds these markets' liquidation channel to the trade adapter's
    // subscription: its upgrade target or the messages sent after the upgrade.
    virtual void subscribe(std::span<const std::string> symbols, std::string& upgradeTarget,
                           std::vector<std::string>& messages) const = 0;
    // Appends the message's liquidations to `out` (never clears it).
    // `receivedMs` dates the records of venues that send no time.
    virtual LiquidationRead parse(std::string_view message, std::int64_t receivedMs,
                                  std::vector<Liquidation>& out) = 0;

protected:
    LiquidationParser() = default;
    LiquidationParser(const LiquidationParser&) = default;
    LiquidationParser& operator=(const LiquidationParser&) = default;
};

// Where liquidations go: the feeds hand them on here, never as taker orders.
class LiquidationSink {
public:
    virtual ~LiquidationSink() = default;
    virtual void liquidation(const Liquidation& liquidation) = 0;

protected:
    LiquidationSink() = default;
    LiquidationSink(const LiquidationSink&) = default;
    LiquidationSink& operator=(const LiquidationSink&) = default;
};

// The parser of a venue that has a liquidation channel, for these markets
// (OKX sends every swap's liquidations in one channel: the others are
// dropped); none for a venue without one (Coinbase) or an unknown id.
std::unique_ptr<LiquidationParser> makeLiquidationParser(std::string_view venue,
                                                         std::span<const std::string> symbols);

} // namespace tw::venues
