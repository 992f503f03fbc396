#include "LiquidationPipeline.h"

#include <algorithm>
#include <cmath>

namespace tw {

LiquidationPipeline::LiquidationPipeline(std::vector<LiquidationMarket> markets,
                                         LiquidationView& view)
    : markets_(std::move(markets)), view_(view) {}

std::vector<std::string> LiquidationPipeline::symbolsOf(std::string_view venue) const {
    std::vector<std::string> symbols;
    for (const LiquidationMarket& market : markets_)
        if (market.venue == venue)
            symbols.push_back(market.symbol);
    return symbols;
}

void LiquidationPipeline::liquidation(const Liquidation& liquidation) {
    const auto market = std::find_if(markets_.begin(), markets_.end(), [&](const auto& m) {
        return m.venue == liquidation.venue && m.symbol == liquidation.symbol;
    });
    // Whole USD against the threshold, as for taker orders.
    if (market == markets_.end() || std::llround(liquidation.usd) < market->thresholdUsd)
        return;
    if (output_)
        output_->liquidationShown(liquidation);
    const CascadeFolder::Folded folded = folder_.add(liquidation);
    if (folded.started)
        view_.liquidationRowStarted(folded.cascade, market->name);
    else
        view_.liquidationRowGrew(folded.cascade, market->name);
}

} // namespace tw
