// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whale detector, alert sounds and notifications, the whale window's
// summary and the sentiment gauge driver. They work on the monitor state and
// reach the window only through its options and output views.

#include "AlertEvent.h"
#include "AlertGate.h"
#include "AnalyticsView.h"
#include "MonitorState.h"
#include "NumberFormat.h"
#include "Platform.h"
#include "SoundLookup.h"
#include "Taskbar.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace tw {

// A QObject so that its timer can be found among the window's children.
class WhaleAnalytics final : public QObject {
public:
    WhaleAnalytics(Platform& platform, MonitorState& state, const AnalyticsOptions& options,
                   AnalyticsOutput& output, QObject* parent = nullptr);
    WhaleAnalytics(const WhaleAnalytics&) = delete;
    WhaleAnalytics& operator=(const WhaleAnalytics&) = delete;

    // Whale orders and window summaries also go to this output (forwarding);
    // none: they stay in the window.
    void setAlertSink(AlertEventSink* sink) { alerts_ = sink; }

    // The whale window's countdown, 1200 ms per tick.
    QTimer* const PurchaseCounter;
    // The taskbar entry's progress.
    TTaskbar* const Taskbar1;

    // ---- Whale detector ----
    void WhaleStep(std::int32_t Total, const QString& Side);
    // One taker order, Total in USD, against its market's threshold. A
    // non-empty market names the order in its notification and the window's
    // summary row (only when several markets are followed); forwardedMarket
    // names it in what is forwarded, whatever the number of markets.
    void WhaleOrder(std::int64_t Total, const QString& Side, std::int64_t threshold,
                    const QString& market, const QString& forwardedMarket = {});
    void UpdatePurchasingPower();

    // ---- Alert sounds and notifications ----
    void playLevelAlert(const QString& AudioFilename, std::int32_t level, bool alert,
                        QString notifstring, bool buyside);
    void playTradingViewAlert(const QString& AudioFilename, bool alert, QString notifstring);
    // A new liquidation cascade: liquidation.wav unless muted, snoozed or in
    // quiet hours, and a notification when notifications are on.
    void playLiquidationAlert(const QString& text);
    // A new cascade also goes to the alert output (forwarding); side is
    // "Long" or "Short", the positions closed. A cascade of several orders
    // goes again when it has ended, with its total, orders and span.
    void forwardLiquidation(const QString& market, const QString& side, double usd,
                            std::uint32_t orders = 1, std::int64_t spanMs = 0);
    QString GetImpactLevel();
    void ShowImpactNotification(bool bigmove);
    // Snooze and quiet hours, consulted after the option boxes.
    AlertGate& gate() { return gate_; }
    const AlertGate& gate() const { return gate_; }

    // ---- Whale window summary ----
    void PurchaseCounterTimer(QObject* Sender);

    // ---- Sentiment gauge driver ----
    std::int32_t UpdateBullBuy(const QString& side);
    void FirstTradeGaugeStep(const QString& side);
    void chkSentimentIndicatorClick(QObject* Sender);
    void btnToggleClick(QObject* Sender);
    void chkTaskbarSentimentClick(QObject* Sender);

private:
    void playSoundFile(const QString& name);

    Platform& platform_;
    MonitorState& state_;
    const AnalyticsOptions& options_;
    AnalyticsOutput& output_;
    TTaskbar taskbar_;
    AlertGate gate_;
    QStringList windowMarkets_; // the named markets of this window's whale orders
    AlertEventSink* alerts_ = nullptr;
    std::optional<SoundFolders> soundFolders_; // read at the first sound
};

} // namespace tw
