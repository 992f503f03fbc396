// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the analysis: the forwarders its timers, boxes and
// the stream address on the form, and the options and controls the analysis
// reads and writes through its views.

#include "SoundLookup.h"
#include "VCDProgress.h"
#include "WhaleAnalytics.h"
#include "unit1.h"

#include <array>

void TfrmMain::WhaleStep(std::int32_t Total, const QString& Side) {
    Monitor_->analytics().WhaleStep(Total, Side);
}

void TfrmMain::UpdatePurchasingPower() {
    Monitor_->analytics().UpdatePurchasingPower();
}

void TfrmMain::playLevelAlert(const QString& AudioFilename, std::int32_t level, bool alert,
                              QString notifstring, bool buyside) {
    // The text arrives by value, so it can be moved on to the analysis without another copy.
    Monitor_->analytics().playLevelAlert(AudioFilename, level, alert, std::move(notifstring),
                                         buyside);
}

void TfrmMain::playTradingViewAlert(const QString& AudioFilename, bool alert, QString notifstring) {
    Monitor_->analytics().playTradingViewAlert(AudioFilename, alert, std::move(notifstring));
}

QString TfrmMain::GetImpactLevel() {
    return Monitor_->analytics().GetImpactLevel();
}

void TfrmMain::ShowImpactNotification(bool bigmove) {
    Monitor_->analytics().ShowImpactNotification(bigmove);
}

void TfrmMain::PurchaseCounterTimer(QObject* Sender) {
    Monitor_->analytics().PurchaseCounterTimer(Sender);
}

std::int32_t TfrmMain::UpdateBullBuy(const QString& side) {
    return Monitor_->analytics().UpdateBullBuy(side);
}

void TfrmMain::FirstTradeGaugeStep(const QString& side) {
    Monitor_->analytics().FirstTradeGaugeStep(side);
}

void TfrmMain::chkSentimentIndicatorClick(QObject* Sender) {
    // The analysis changes its displays through the staging setters below, so flushDisplay has to
    // come after it to find what this click left pending.
    Monitor_->analytics().chkSentimentIndicatorClick(Sender);
    flushDisplay();
}

void TfrmMain::btnToggleClick(QObject* Sender) {
    Monitor_->analytics().btnToggleClick(Sender);
    flushDisplay();
}

void TfrmMain::chkTaskbarSentimentClick(QObject* Sender) {
    Monitor_->analytics().chkTaskbarSentimentClick(Sender);
    flushDisplay();
}

// Collects which sounds the present settings call for, asks missingSounds which of them have no
// file in the sound folders, and puts all the names into a single event row. Nothing is added when
// the list is empty.
void TfrmMain::ReportMissingSounds() {
    tw::SoundNeeds needs;
    needs.muted = audioMuted();
    // Levels run from 1 to 5 and the array from 0 to 4, so level 5 goes into slot 4.
    for (int level = 1; level <= 5; ++level)
        needs.levels[std::size_t(level - 1)] = levelSoundOn(level);
    needs.longSignal = signalAlertWanted(true);
    needs.shortSignal = signalAlertWanted(false);
    needs.liquidations = !Config_.liquidations.empty();
    const std::vector<std::string> missing = tw::missingSounds(needs, tw::soundFolders());
    if (missing.empty())
        return;
    QStringList names;
    for (const std::string& name : missing)
        names << QString::fromStdString(name);
    AddEventRowNow({QStringLiteral("Sounds missing"), QString(), QString(),
                    names.join(QStringLiteral(", ")) +
                        QStringLiteral(" not found; those alerts stay silent")});
}

bool TfrmMain::audioMuted() const {
    return chkNoAudioAlert->isChecked();
}

bool TfrmMain::levelSoundOn(int level) const {
    const std::array<tw::TCheckBox*, 5> boxes{ChkLevel1, ChkLevel2, ChkLevel3, ChkLevel4,
                                              ChkLevel5};
    // The range tests come first because && stops at the first false one: level 0 would otherwise
    // turn into a huge unsigned index. A level outside 1 to 5 simply counts as off.
    return level >= 1 && level <= 5 && boxes[static_cast<std::size_t>(level - 1)]->isChecked();
}

bool TfrmMain::onlyPumpDump() const {
    return chkOnlyPumpDump->isChecked();
}

bool TfrmMain::notificationsOn() const {
    return chkNotifications->isChecked();
}

bool TfrmMain::buyingPressure() const {
    return chkSentimentIndicator->isChecked();
}

bool TfrmMain::resetSentimentOnToggle() const {
    return chkResetSentimentIndicator->isChecked();
}

bool TfrmMain::taskbarSentiment() const {
    return chkTaskbarSentiment->isChecked();
}

// The panels and the gauge get the values the messages leave on the next
// display tick; what the analysis reads back is the latest of them.
template <typename T> void TfrmMain::stage(std::optional<T>& pending, const T& shown, T value) {
    // Matching the shown value is not enough to skip while something is pending. With 5 shown and
    // 7 pending, a new 5 must replace the 7, or the next tick would draw the outdated 7.
    if (!pending && value == shown)
        return;
    pending = std::move(value);
    scheduleDisplay();
}

// Returns the newest count, drawn or not: a pending number, else a pending text, else the label
// itself. WhaleOrder relies on this to find its milestones when several orders arrive between two
// ticks.
QString TfrmMain::whaleCountCaption() const {
    if (PendingWhaleNumber_)
        return QString::number(*PendingWhaleNumber_);
    return PendingWhaleCount_ ? *PendingWhaleCount_ : txtWhaleActivity->caption();
}

void TfrmMain::setWhaleCountCaption(const QString& caption) {
    // A pending number takes precedence over a pending text when drawn, so it has to go first or
    // it would hide this caption. If the label already shows the caption, stage returns early and
    // dropping the number was all that was needed.
    PendingWhaleNumber_.reset();
    stage(PendingWhaleCount_, txtWhaleActivity->caption(), caption);
}

void TfrmMain::setPowerCaption(const QString& caption) {
    // The same precedence holds here: totals left pending would be drawn in place of this caption.
    PendingPowerTotals_.reset();
    stage(PendingPower_, txtPurchaisingPower->caption(), caption);
}

// The numbers of every order wait for the tick; only the last is formatted.
void TfrmMain::setWhaleCount(std::int32_t count) {
    // The call may be skipped only if nothing is pending and the label already shows this number.
    // ShownWhaleNumber_ is empty after a text was drawn, and an empty optional never equals a
    // count, so the next number is drawn.
    if (!PendingWhaleNumber_ && !PendingWhaleCount_ && ShownWhaleNumber_ == count)
        return;
    PendingWhaleCount_.reset();
    PendingWhaleNumber_ = count;
    scheduleDisplay();
}

void TfrmMain::setPowerTotals(std::uint64_t buys, std::uint64_t sells) {
    const PowerTotals totals{buys, sells};
    // Comparing the two raw totals avoids formatting a caption just to find that it has not
    // changed.
    if (!PendingPowerTotals_ && !PendingPower_ && ShownPowerTotals_ == totals)
        return;
    PendingPower_.reset();
    PendingPowerTotals_ = totals;
    scheduleDisplay();
}

void TfrmMain::setPowerColor(tw::TColor color) {
    stage(PendingPowerColor_, tw::TColor(txtPurchaisingPower->color()), color);
}

void TfrmMain::setCountdownCaption(const QString& caption) {
    stage(PendingCountdown_, txtcountdown->caption(), caption);
}

std::int64_t TfrmMain::gaugeMax() const {
    return BullGauge->ProgressMax();
}

std::int64_t TfrmMain::gaugePosition() const {
    // A pending position is read before the drawn one, so steps taken between two ticks add up:
    // with 50 drawn and 51 pending, a step of one leads to 52 and not to 51 again.
    return PendingGauge_ ? *PendingGauge_ : BullGauge->ProgressPosition();
}

void TfrmMain::setGaugePosition(std::int64_t position) {
    stage(PendingGauge_, BullGauge->ProgressPosition(), position);
}

// Draws the latest staged values and empties all the slots. The result says whether anything was
// pending, even if drawing it left the window looking the same.
bool TfrmMain::renderAnalytics() {
    // Has to be worked out before the resets at the end, which clear the very slots it looks at.
    const bool any = PendingWhaleCount_ || PendingWhaleNumber_ || PendingPower_ ||
                     PendingPowerTotals_ || PendingPowerColor_ || PendingCountdown_ ||
                     PendingGauge_;
    if (PendingWhaleNumber_) {
        txtWhaleActivity->setCaption(QString::number(*PendingWhaleNumber_));
        // Remembers what the label now stands for, so that setWhaleCount can skip an equal number
        // later.
        ShownWhaleNumber_ = PendingWhaleNumber_;
    } else if (PendingWhaleCount_) {
        txtWhaleActivity->setCaption(*PendingWhaleCount_);
        // The label holds a text now. Keeping the old number would make setWhaleCount skip that
        // number when it comes back, and the text would stay on screen.
        ShownWhaleNumber_.reset();
    }
    if (PendingPowerTotals_) {
        // Only here are the totals turned into text, once for each drawing however many orders
        // came before it.
        txtPurchaisingPower->setCaption(
            PowerCaption_.of(PendingPowerTotals_->first, PendingPowerTotals_->second));
        ShownPowerTotals_ = PendingPowerTotals_;
    } else if (PendingPower_) {
        txtPurchaisingPower->setCaption(*PendingPower_);
        // With a free text on the label no totals count as shown, so even the same pair as before
        // is drawn again.
        ShownPowerTotals_.reset();
    }
    if (PendingPowerColor_)
        txtPurchaisingPower->setColor(*PendingPowerColor_);
    if (PendingCountdown_)
        txtcountdown->setCaption(*PendingCountdown_);
    // The pending position can equal the drawn one, since stage accepts a return to the shown
    // value when another was waiting. The gauge is then left untouched.
    if (PendingGauge_ && *PendingGauge_ != BullGauge->ProgressPosition())
        BullGauge->setProgressPosition(*PendingGauge_);
    PendingWhaleCount_.reset();
    PendingWhaleNumber_.reset();
    PendingPower_.reset();
    PendingPowerTotals_.reset();
    PendingPowerColor_.reset();
    PendingCountdown_.reset();
    PendingGauge_.reset();
    return any;
}

void TfrmMain::setGaugeOrientation(const tw::GaugeOrientation& orientation) {
    BullGauge->setColorBackground(orientation.background);
    BullGauge->setColorProgress(orientation.progress);
    BullGauge->setCaptionLeft(orientation.captionLeft.toString());
}

void TfrmMain::setBuyingPressure(bool on) {
    chkSentimentIndicator->setChecked(on);
}
