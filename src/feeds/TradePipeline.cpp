// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradePipeline.h"

#include "BitmexAdapter.h"
#include "VenueList.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tw {

namespace {

// The strings are static, so the returned reference outlives the call and no order allocates a new
// one.
const QString& sideText(TakerSide side) {
    static const QString buy = QStringLiteral("Buy");
    static const QString sell = QStringLiteral("Sell");
    return side == TakerSide::Buy ? buy : sell;
}

} // namespace

// The adapter stays in scope until its name has been copied into the QString, since name is only a
// view.
QString marketName(std::string_view venue, std::string_view symbol) {
    const auto adapter = venues::makeAdapter(venue);
    const std::string_view name = adapter ? adapter->name() : venue;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + u' ' +
           QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()));
}

TradePipeline::TradePipeline(std::vector<FollowedMarket> markets, WhaleAnalytics& analysis,
                             MonitorState& state, StreamView& view)
    : markets_(std::move(markets)), analysis_(analysis), state_(state), view_(view) {}

// shown_ is an index into markets_ and would point at another market, or past the end, after the
// swap. Pointers that find() gave out end here too.
void TradePipeline::setMarkets(std::vector<FollowedMarket> markets) {
    markets_ = std::move(markets);
    shown_.reset();
}

// A linear search; the first match wins. The pointer leads into markets_, so it must not be kept
// across setMarkets().
const FollowedMarket* TradePipeline::find(std::string_view venue, std::string_view symbol) const {
    for (const FollowedMarket& market : markets_)
        if (market.venue == venue && market.symbol == symbol)
            return &market;
    return nullptr;
}

bool TradePipeline::countsOrdersOf(std::string_view venue, std::string_view symbol) const {
    if (!shown_)
        return true;
    // showMarket() stores its index unchecked; at() throws for one past the end of the list.
    const FollowedMarket& market = markets_.at(*shown_);
    return market.venue == venue && market.symbol == symbol;
}

bool TradePipeline::showsPriceOf(std::string_view venue, std::string_view symbol) const {
    // All markets: the first followed market keeps the pane, or it would jump between them.
    const std::size_t lead = shown_.value_or(0);
    // Without a choice lead is 0, so this is reached only with an empty list, and then every
    // market shows its price. A chosen index past the end shows none.
    if (lead >= markets_.size())
        return !shown_;
    return markets_[lead].venue == venue && markets_[lead].symbol == symbol;
}

// Orders of markets not followed, or shut out by the choice, end here and touch neither display,
// gauge, output nor analysis. For the rest the sequence is price, gauge, output, analysis.
void TradePipeline::takerOrder(const TakerOrder& order) {
    const FollowedMarket* market = find(order.venue, order.symbol);
    if (!market || !countsOrdersOf(order.venue, order.symbol))
        return;
    const QString& side = sideText(order.side);
    const bool priced = showsPriceOf(order.venue, order.symbol);
    // The BitMEX reader has shown its price and moved the gauge on its way.
    if (order.venue != venues::BitmexAdapter::Id) {
        if (priced)
            showPrice(order, side);
        // Outside the priced check: with all markets chosen, each counted order moves the gauge,
        // though only the first market shows its price.
        analysis_.FirstTradeGaugeStep(side);
    }
    // Rounded once, so the output's whale flag and the analysis work from the same amount: 99999.5
    // becomes 100000 and meets a threshold of 100000.
    const std::int64_t usd = std::llround(order.usd);
    // Before the analysis, so that a window opened by this order finds its price.
    if (output_)
        output_->orderPassed(order, usd >= market->thresholdUsd, priced);
    // A forwarded line is read without the window: it always names the market.
    analysis_.WhaleOrder(usd, side, market->thresholdUsd,
                         severalMarkets() ? market->name : QString(), forwardedName(*market));
}

// With a single market the plain symbol is enough, while the name passed for the window is then
// empty.
QString TradePipeline::forwardedName(const FollowedMarket& market) const {
    return severalMarkets() ? market.name : QString::fromStdString(market.symbol);
}

void TradePipeline::showPrice(const TakerOrder& order, const QString& side) {
    // to_chars writes the shortest text that reads back as the same double, whatever the locale;
    // 32 characters hold any of them.
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), order.price).ptr;
    const std::string_view priceText(text.data(), static_cast<std::size_t>(end - text.data()));
    if (view_.showPriceInCaption())
        view_.showCaptionPrice(priceText);
    if (view_.displayMarketPrice()) {
        // In the default rounding mode a half goes to the even number: 64250.5 shows as 64250.
        const auto whole = static_cast<std::int64_t>(std::nearbyint(order.price));
        view_.showMarketPrice(whole);
        state_.LastMarketPrice = static_cast<std::int32_t>(whole);
    }
    if (view_.autoCopyOn())
        view_.AutoCopyPrice(
            side, QString::fromLatin1(priceText.data(), static_cast<qsizetype>(priceText.size())));
}

} // namespace tw
