// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A liquidation channel followed on a connection: its parser, its markets
// and where the records go. A message of the channel never reaches the
// trade parser, unless it is a trade message that marks liquidations.

#include "LiquidationParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw::venues {

class LiquidationChannel {
public:
    LiquidationChannel(std::unique_ptr<LiquidationParser> parser, std::vector<std::string> symbols,
                       LiquidationSink& sink);

    // Adds the channel to the trade subscription: to its upgrade target or
    // to the messages sent after the upgrade.
    void subscribe(std::string& upgradeTarget, std::vector<std::string>& messages) const;
    // True when the message was the channel's: its records handed on or,
    // unreadable, counted in `unreadable`. A trade message that carries
    // liquidations has them handed on and gives false: the trades are read too.
    bool read(std::string_view message, std::int64_t receivedMs, std::uint64_t& unreadable);

private:
    std::unique_ptr<LiquidationParser> parser_;
    std::vector<std::string> symbols_;
    LiquidationSink& sink_;
    std::vector<Liquidation> records_; // kept: no allocation per message
};

} // namespace tw::venues
