// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiquidationChannel.h"

namespace tw::venues {

// Runs each message through the parser it owns and passes the records to a sink held by reference,
// which must outlive the channel, while the result of read tells the caller whether the trade
// parser still needs the message.
LiquidationChannel::LiquidationChannel(std::unique_ptr<LiquidationParser> parser,
                                       std::vector<std::string> symbols, LiquidationSink& sink)
    : parser_(std::move(parser)), symbols_(std::move(symbols)), sink_(sink) {}

void LiquidationChannel::subscribe(std::string& upgradeTarget,
                                   std::vector<std::string>& messages) const {
    parser_->subscribe(symbols_, upgradeTarget, messages);
}

bool LiquidationChannel::read(std::string_view message, std::int64_t receivedMs,
                              std::uint64_t& unreadable) {
    // Parsers append and never clear, so without this the previous message's liquidations would be
    // handed on again.
    records_.clear();
    switch (parser_->parse(message, receivedMs, records_)) {
    case LiquidationRead::Other:
        return false;
    case LiquidationRead::Bad:
        ++unreadable;
        return true;
    case LiquidationRead::Liquidations:
        for (const Liquidation& liquidation : records_)
            sink_.liquidation(liquidation);
        return true;
    case LiquidationRead::TradesToo:
        for (const Liquidation& liquidation : records_)
            sink_.liquidation(liquidation);
        return false;
    }
    return true;
}

} // namespace tw::venues
