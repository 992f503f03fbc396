// The window's side of liquidations: built only when [liquidations] turns
// them on for a followed market, so without it nothing is subscribed and
// the rows stay as they were.

#include "LiquidationPipeline.h"
#include "LiquidationRows.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "unit1.h"

void TfrmMain::BuildLiquidations() {
    if (Config_.liquidations.empty())
        return;
    std::vector<tw::LiquidationMarket> markets;
    for (const tw::MarketConfig& line : Config_.liquidations) {
        const std::string venue = line.venue.toStdString();
        const std::string symbol = line.symbol.toStdString();
        markets.push_back({venue, symbol, line.thresholdUsd, tw::marketName(venue, symbol)});
    }
    LiquidationRows_ = std::make_unique<tw::LiquidationRows>(
        [this](const QStringList& texts) { AddEventRowNow(texts); }, *EventModel_, *Analytics_,
        Pipeline_->severalMarkets());
    Liquidations_ =
        std::make_unique<tw::LiquidationPipeline>(std::move(markets), *LiquidationRows_);
    if (std::vector<std::string> bitmex = Liquidations_->symbolsOf("bitmex"); !bitmex.empty())
        Stream_->followLiquidations(std::move(bitmex), *Liquidations_);
}

void TfrmMain::FollowLiquidations(tw::VenueFeed& feed) {
    if (!Liquidations_)
        return;
    std::vector<std::string> symbols = Liquidations_->symbolsOf(feed.adapter().id());
    if (symbols.empty())
        return;
    auto parser = tw::venues::makeLiquidationParser(feed.adapter().id(), symbols);
    if (parser)
        feed.followLiquidations(std::move(parser), std::move(symbols), *Liquidations_);
}
