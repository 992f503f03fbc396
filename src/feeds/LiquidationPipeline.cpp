// SPDX-License-Identifier: GPL-3.0-or-later
#include "LiquidationPipeline.h"

#include "TradePipeline.h"
#include "VenueFeed.h"

#include <algorithm>
#include <cmath>

namespace tw {

// Filters incoming liquidations by market and threshold, then passes them to the optional output
// and folds them into cascades for the view. The market list is fixed at construction and also
// decides which symbols each venue's feed is asked for. The view is held by reference and must
// outlive the pipeline.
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

// Liquidations of other markets, or below the threshold, are dropped before the folder sees them,
// so they do not add to a cascade. With a threshold of 100000, 99999.6 rounds up and passes, while
// 99999.4 does not.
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

std::vector<LiquidationMarket> liquidationMarkets(const std::vector<MarketConfig>& lines) {
    std::vector<LiquidationMarket> markets;
    for (const MarketConfig& line : lines) {
        std::string venue = line.venue.toStdString();
        std::string symbol = line.symbol.toStdString();
        // The name is built first, because the next statement moves venue and symbol away.
        QString name = marketName(venue, symbol);
        markets.push_back(
            {std::move(venue), std::move(symbol), line.thresholdUsd, std::move(name)});
    }
    return markets;
}

void followLiquidations(LiquidationPipeline& pipeline, VenueFeed& feed) {
    std::vector<std::string> symbols = pipeline.symbolsOf(feed.adapter().id());
    if (symbols.empty())
        return;
    // The parser is made from the symbols before they are moved into the feed. A venue for which
    // no parser is made is left unsubscribed.
    if (auto parser = venues::makeLiquidationParser(feed.adapter().id(), symbols))
        feed.followLiquidations(std::move(parser), std::move(symbols), pipeline);
}

} // namespace tw
