#include "GaugeOrientation.h"
#include "VCDProgress.h"
#include "unit1.h"

std::int32_t TfrmMain::UpdateBullBuy(const QString& side) {
    const bool buyingPressure = chkSentimentIndicator->isChecked();
    const QString counted = buyingPressure ? QStringLiteral("Buy") : QStringLiteral("Sell");
    // Any other side text, empty included, counts as a step down.
    const std::uint32_t step = side == counted ? 1U : static_cast<std::uint32_t>(-1);
    BullBuy = static_cast<std::int32_t>(static_cast<std::uint32_t>(BullBuy) + step);
    if (BullBuy <= 0)
        BullBuy = 0;
    if (static_cast<std::int64_t>(BullBuy) >= BullGauge->ProgressMax())
        BullBuy = static_cast<std::int32_t>(BullGauge->ProgressMax());
    return BullBuy;
}

void TfrmMain::FirstTradeGaugeStep(const QString& side) {
    BullGauge->setProgressPosition(UpdateBullBuy(side));
    if (chkTaskbarSentiment->isChecked())
        Taskbar1->setProgressValue(BullGauge->ProgressPosition());
}

void TfrmMain::chkSentimentIndicatorClick(QObject*) {
    if (chkResetSentimentIndicator->isChecked()) {
        // The taskbar catches up at the next trade message.
        BullBuy = static_cast<std::int32_t>(BullGauge->ProgressMax() / 2);
        BullGauge->setProgressPosition(BullBuy);
    }
    const tw::GaugeOrientation& style = tw::gaugeOrientation(chkSentimentIndicator->isChecked());
    BullGauge->setColorBackground(style.background);
    BullGauge->setColorProgress(style.progress);
    BullGauge->setCaptionLeft(style.captionLeft.toString());
}

void TfrmMain::btnToggleClick(QObject*) {
    // The box's own handler runs on the change; running it again is harmless.
    chkSentimentIndicator->setChecked(!chkSentimentIndicator->isChecked());
    chkSentimentIndicatorClick(chkSentimentIndicator);
    Taskbar1->setProgressState(
        tw::gaugeOrientation(chkSentimentIndicator->isChecked()).taskbarState);
}

void TfrmMain::chkTaskbarSentimentClick(QObject*) {
    if (!chkTaskbarSentiment->isChecked())
        Taskbar1->setProgressValue(0);
}
