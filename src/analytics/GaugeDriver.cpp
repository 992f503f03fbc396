// SPDX-License-Identifier: GPL-3.0-or-later
#include "GaugeOrientation.h"
#include "WhaleAnalytics.h"

namespace tw {

WhaleAnalytics::WhaleAnalytics(Platform& platform, MonitorState& state,
                               const AnalyticsOptions& options, AnalyticsOutput& output,
                               QObject* parent)
    : QObject(parent), PurchaseCounter(new QTimer(this)), Taskbar1(&taskbar_), platform_(platform),
      state_(state), options_(options), output_(output), taskbar_(platform) {
    setObjectName(QStringLiteral("WhaleAnalytics"));
    PurchaseCounter->setObjectName(QStringLiteral("PurchaseCounter"));
    // Coarse timers may fire up to 5 % early; a whale window must not.
    PurchaseCounter->setTimerType(Qt::PreciseTimer);
    PurchaseCounter->setInterval(1200);
    connect(PurchaseCounter, &QTimer::timeout, this,
            [this] { PurchaseCounterTimer(PurchaseCounter); });
    taskbar_.setProgressMaxValue(1000);
}

std::int32_t WhaleAnalytics::UpdateBullBuy(const QString& side) {
    const bool buyingPressure = options_.buyingPressure();
    // With buying pressure on and BullBuy at 10, "Buy" gives 11 and "Sell" gives 9. At 0, a
    // further "Sell" gives -1, which is raised to 0 again.
    const QString counted = buyingPressure ? QStringLiteral("Buy") : QStringLiteral("Sell");
    // Any other side text, empty included, counts as a step down.
    const std::uint32_t step = side == counted ? 1U : static_cast<std::uint32_t>(-1);
    // Added as unsigned, because signed overflow would be undefined.
    state_.BullBuy = static_cast<std::int32_t>(static_cast<std::uint32_t>(state_.BullBuy) + step);
    if (state_.BullBuy <= 0)
        state_.BullBuy = 0;
    if (static_cast<std::int64_t>(state_.BullBuy) >= output_.gaugeMax())
        state_.BullBuy = static_cast<std::int32_t>(output_.gaugeMax());
    return state_.BullBuy;
}

void WhaleAnalytics::FirstTradeGaugeStep(const QString& side) {
    output_.setGaugePosition(UpdateBullBuy(side));
    // Reads the position back, so the taskbar shows what the gauge holds.
    if (options_.taskbarSentiment())
        Taskbar1->setProgressValue(output_.gaugePosition());
}

void WhaleAnalytics::chkSentimentIndicatorClick(QObject*) {
    if (options_.resetSentimentOnToggle()) {
        // The taskbar catches up at the next trade message.
        state_.BullBuy = static_cast<std::int32_t>(output_.gaugeMax() / 2);
        // BullBuy and the gauge are set together; otherwise the next trade would step from the old
        // count. A maximum of 1000 restarts both at 500.
        output_.setGaugePosition(state_.BullBuy);
    }
    output_.setGaugeOrientation(gaugeOrientation(options_.buyingPressure()));
}

void WhaleAnalytics::btnToggleClick(QObject*) {
    // The box's own handler runs on the change; running it again is harmless.
    output_.setBuyingPressure(!options_.buyingPressure());
    chkSentimentIndicatorClick(nullptr);
    // The option is read again after the change, so the taskbar gets the new orientation's state.
    Taskbar1->setProgressState(gaugeOrientation(options_.buyingPressure()).taskbarState);
}

// Switching on draws nothing yet; FirstTradeGaugeStep fills the bar.
void WhaleAnalytics::chkTaskbarSentimentClick(QObject*) {
    if (!options_.taskbarSentiment())
        Taskbar1->setProgressValue(0);
}

} // namespace tw
