// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The trade path after the feeds: every venue's taker orders, valued in USD,
// go through one pipeline to the whale analysis with their market's
// threshold, and (for venues other than BitMEX, whose reader shows its own)
// to the price pane, the title, the gauge and the auto-copy. The market
// chosen in the contract box restricts all of it to that market.

#include "MonitorState.h"
#include "OrderOutput.h"
#include "StreamView.h"
#include "TakerOrderSink.h"
#include "WhaleAnalytics.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tw {

struct FollowedMarket {
    std::string venue;
    std::string symbol;
    std::int64_t thresholdUsd = 0;
    QString name; // "Binance BTCUSDT": what notifications and rows say
};

class TradePipeline final : public venues::TakerOrderSink {
public:
    TradePipeline(std::vector<FollowedMarket> markets, WhaleAnalytics& analysis,
                  MonitorState& state, StreamView& view);

    void takerOrder(const TakerOrder& order) override;
    bool showsPriceOf(std::string_view venue, std::string_view symbol) const override;
    bool countsOrdersOf(std::string_view venue, std::string_view symbol) const override;

    const std::vector<FollowedMarket>& markets() const { return markets_; }
    // Another set from the next order on; the choice goes back to all markets.
    void setMarkets(std::vector<FollowedMarket> markets);
    // Market names in orders and rows only when there is more than one.
    bool severalMarkets() const override { return markets_.size() > 1; }
    // nullopt: all markets.
    void showMarket(std::optional<std::size_t> index) { shown_ = index; }
    std::optional<std::size_t> shownMarket() const { return shown_; }
    const FollowedMarket* find(std::string_view venue, std::string_view symbol) const;
    // The chart: sees each counted order before the analysis does.
    void setOutput(OrderOutput* output) { output_ = output; }

private:
    void showPrice(const TakerOrder& order, const QString& side);
    QString forwardedName(const FollowedMarket& market) const;

    std::vector<FollowedMarket> markets_;
    WhaleAnalytics& analysis_;
    MonitorState& state_;
    StreamView& view_;
    std::optional<std::size_t> shown_;
    OrderOutput* output_ = nullptr;
};

// The venue's display name and the symbol ("Binance BTCUSDT"); an unknown venue keeps its id.
QString marketName(std::string_view venue, std::string_view symbol);

} // namespace tw
