// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The liquidation path after the feeds: each market's liquidations from its
// threshold up are folded into cascades and shown as rows of their own,
// with one alert per cascade. Apart from the trade path: nothing here
// reaches the whale detector, its totals, levels or the gauge.

#include "AppConfig.h"
#include "LiquidationCascade.h"
#include "LiquidationOutput.h"
#include "LiquidationParser.h"

#include <QString>
#include <string>
#include <vector>

namespace tw {

// What the window does with a cascade.
class LiquidationView {
public:
    virtual ~LiquidationView() = default;
    // A new cascade: a row of its own and an alert.
    virtual void liquidationRowStarted(const LiquidationCascade& cascade,
                                       const QString& market) = 0;
    // The cascade's row counts one more liquidation; no alert.
    virtual void liquidationRowGrew(const LiquidationCascade& cascade, const QString& market) = 0;

protected:
    LiquidationView() = default;
    LiquidationView(const LiquidationView&) = default;
    LiquidationView& operator=(const LiquidationView&) = default;
};

struct LiquidationMarket {
    std::string venue;
    std::string symbol;
    std::int64_t thresholdUsd = 0;
    QString name; // "Binance BTCUSDT"
};

class LiquidationPipeline final : public venues::LiquidationSink {
public:
    LiquidationPipeline(std::vector<LiquidationMarket> markets, LiquidationView& view);

    void liquidation(const Liquidation& liquidation) override;

    const std::vector<LiquidationMarket>& markets() const { return markets_; }
    // The symbols of one venue whose liquidations are followed.
    std::vector<std::string> symbolsOf(std::string_view venue) const;
    // The chart: sees each liquidation shown.
    void setOutput(LiquidationOutput* output) { output_ = output; }

private:
    std::vector<LiquidationMarket> markets_;
    LiquidationView& view_;
    CascadeFolder folder_;
    LiquidationOutput* output_ = nullptr;
};

// The settings' [liquidations] lines as markets named like their rows.
std::vector<LiquidationMarket> liquidationMarkets(const std::vector<MarketConfig>& lines);

class VenueFeed;
// Subscribes a venue's feed to the liquidations followed on it, if any.
void followLiquidations(LiquidationPipeline& pipeline, VenueFeed& feed);

} // namespace tw
