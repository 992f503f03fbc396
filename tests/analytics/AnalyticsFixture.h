// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analysis without a window: the monitor state, options and output as
// plain recording values, the recording platform, and a temporary working
// directory holding the sound files a test asks for. The names are the
// window's, so a test reads the same with or without it.

#include "AnalyticsView.h"
#include "EventListModel.h"
#include "MonitorState.h"
#include "RecordingPlatform.h"
#include "WhaleAnalytics.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>

namespace tw::test {

// A check box: a change of state runs its click action, as the window's do.
class RecordingBox {
public:
    // Sets the first state without a click, so a box built as ticked runs no handler.
    explicit RecordingBox(bool checked) : checked_(checked) {}
    bool isChecked() const { return checked_; }
    void setChecked(bool checked) {
        // Setting the state a box already has is no click. This also ends the round trip when a
        // handler sets the box that called it.
        if (checked == checked_)
            return;
        // The new state is stored before the action runs, because handlers read the box through
        // isChecked().
        checked_ = checked;
        if (onClick)
            onClick();
    }
    std::function<void()> onClick;

private:
    bool checked_;
};

// The harness writes the two fields directly; the accessors only give tests the names a window's
// panel has.
struct RecordingPanel {
    QString text;
    TColor colour = clBtnFace;
    QString caption() const { return text; }
    TColor color() const { return colour; }
};

// Holds whatever it is given: neither setter limits the position to the range, so a limit a test
// sees here was applied before the value arrived.
struct RecordingGauge {
    std::int64_t max = 1000;
    std::int64_t position = 500;
    TColor background = clGray;
    TColor progress = clSellers;
    QString captionLeft = QStringLiteral("Progress Indicator");
    std::int64_t ProgressMax() const { return max; }
    void setProgressMax(std::int64_t value) { max = value; }
    std::int64_t ProgressPosition() const { return position; }
    void setProgressPosition(std::int64_t value) { position = value; }
    TColor ColorBackground() const { return background; }
    TColor ColorProgress() const { return progress; }
    QString CaptionLeft() const { return captionLeft; }
};

// Plays all three roles that WhaleAnalytics is given: its state is the inherited MonitorState, its
// options are read from the boxes, and its output lands in the panels, the gauge and the rows. The
// click handlers capture this and the public pointers lead into the object's own arrays, so a
// harness has to stay where it was built.
class AnalyticsHarness final : public MonitorState,
                               public AnalyticsOptions,
                               public AnalyticsOutput {
public:
    // Members are built in the order they are declared, so analytics receives references to this
    // object before the boxes, panels and gauge exist. PurchaseCounter and Taskbar1 are taken from
    // analytics and therefore have to be declared after it.
    explicit AnalyticsHarness(Platform& platform)
        : analytics(platform, *this, *this, *this), PurchaseCounter(analytics.PurchaseCounter),
          Taskbar1(analytics.Taskbar1) {
        BullBuy = 50; // as the window starts
        // Both sentiment boxes lead to the same handler.
        chkSentimentIndicator->onClick = [this] { chkSentimentIndicatorClick(nullptr); };
        chkResetSentimentIndicator->onClick = [this] { chkSentimentIndicatorClick(nullptr); };
        chkTaskbarSentiment->onClick = [this] { analytics.chkTaskbarSentimentClick(nullptr); };
        // Called directly, because building the boxes runs no click action and the gauge would
        // otherwise keep the colours it was declared with.
        analytics.chkSentimentIndicatorClick(nullptr); // the gauge's start-up colours
    }

    WhaleAnalytics analytics;
    EventListModel rows;

    RecordingBox* const chkNoAudioAlert = &boxes_[0];
    RecordingBox* const chkOnlyPumpDump = &boxes_[1];
    RecordingBox* const chkNotifications = &boxes_[2];
    // The level boxes lie together from index 3, so level n is boxes_[n + 2]. levelSoundOn()
    // counts on this, and the start values in boxes_ follow the same order.
    RecordingBox* const ChkLevel1 = &boxes_[3];
    RecordingBox* const ChkLevel2 = &boxes_[4];
    RecordingBox* const ChkLevel3 = &boxes_[5];
    RecordingBox* const ChkLevel4 = &boxes_[6];
    RecordingBox* const ChkLevel5 = &boxes_[7];
    RecordingBox* const chkSentimentIndicator = &boxes_[8];
    RecordingBox* const chkResetSentimentIndicator = &boxes_[9];
    RecordingBox* const chkTaskbarSentiment = &boxes_[10];
    RecordingPanel* const txtPurchaisingPower = &panels_[0];
    RecordingPanel* const txtWhaleActivity = &panels_[1];
    RecordingPanel* const txtcountdown = &panels_[2];
    RecordingGauge* const BullGauge = &gauge_;
    // Not a timer of the harness: this is the one analytics uses, so a test sees its real state.
    QTimer* const PurchaseCounter;
    TTaskbar* const Taskbar1;

    EventListModel& eventList() { return rows; }

    // The handlers, addressed as on the window.
    void WhaleStep(std::int32_t Total, const QString& Side) { analytics.WhaleStep(Total, Side); }
    void PurchaseCounterTimer(QObject* Sender) { analytics.PurchaseCounterTimer(Sender); }
    void playLevelAlert(const QString& file, std::int32_t level, bool alert, QString text,
                        bool buyside) {
        analytics.playLevelAlert(file, level, alert, std::move(text), buyside);
    }
    void playTradingViewAlert(const QString& file, bool alert, QString text) {
        analytics.playTradingViewAlert(file, alert, std::move(text));
    }
    QString GetImpactLevel() { return analytics.GetImpactLevel(); }
    void ShowImpactNotification(bool bigmove) { analytics.ShowImpactNotification(bigmove); }
    std::int32_t UpdateBullBuy(const QString& side) { return analytics.UpdateBullBuy(side); }
    void FirstTradeGaugeStep(const QString& side) { analytics.FirstTradeGaugeStep(side); }
    void chkSentimentIndicatorClick(QObject* Sender) {
        analytics.chkSentimentIndicatorClick(Sender);
    }
    void btnToggleClick(QObject* Sender) { analytics.btnToggleClick(Sender); }

    // AnalyticsOptions
    bool audioMuted() const override { return chkNoAudioAlert->isChecked(); }
    // A level outside 1 to 5 counts as off, and the range is checked before the index is formed.
    // Level 3 reads boxes_[5], which is ChkLevel3.
    bool levelSoundOn(int level) const override {
        return level >= 1 && level <= 5 && boxes_[static_cast<std::size_t>(level + 2)].isChecked();
    }
    bool onlyPumpDump() const override { return chkOnlyPumpDump->isChecked(); }
    bool notificationsOn() const override { return chkNotifications->isChecked(); }
    bool buyingPressure() const override { return chkSentimentIndicator->isChecked(); }
    bool resetSentimentOnToggle() const override { return chkResetSentimentIndicator->isChecked(); }
    bool taskbarSentiment() const override { return chkTaskbarSentiment->isChecked(); }

    // AnalyticsOutput
    QString whaleCountCaption() const override { return txtWhaleActivity->text; }
    void setWhaleCountCaption(const QString& caption) override {
        // Adds 1 when the caption was handed over as a text, and 0 while a number is being turned
        // into one.
        textsGiven += !fromNumbers_;
        txtWhaleActivity->text = caption;
    }
    void setPowerCaption(const QString& caption) override {
        textsGiven += !fromNumbers_;
        txtPurchaisingPower->text = caption;
    }
    // Formatted here as the interface's own default does it.
    void setWhaleCount(std::int32_t count) override {
        // One number given counts once: the flag is up while the base version runs, so a caption
        // it sets is not counted as a text as well.
        ++numbersGiven;
        fromNumbers_ = true;
        AnalyticsOutput::setWhaleCount(count);
        fromNumbers_ = false;
    }
    // Counts in the same way as setWhaleCount(), with one step for the pair of totals.
    void setPowerTotals(std::uint64_t buys, std::uint64_t sells) override {
        ++numbersGiven;
        fromNumbers_ = true;
        AnalyticsOutput::setPowerTotals(buys, sells);
        fromNumbers_ = false;
    }
    // The count and power captions given as texts, and as numbers.
    int textsGiven = 0;
    int numbersGiven = 0;
    void setPowerColor(TColor color) override { txtPurchaisingPower->colour = color; }
    void setCountdownCaption(const QString& caption) override { txtcountdown->text = caption; }
    // The newest row goes on top, so row 0 is the latest event.
    void AddEventRow(const QString& caption, const QStringList& subItems) override {
        rows.insertTop(caption, subItems);
    }
    // The gauge itself supplies the range, so a test that changes the maximum changes what the
    // analysis reads.
    std::int64_t gaugeMax() const override { return gauge_.max; }
    std::int64_t gaugePosition() const override { return gauge_.position; }
    void setGaugePosition(std::int64_t position) override { gauge_.position = position; }
    void setGaugeOrientation(const GaugeOrientation& orientation) override {
        gauge_.background = orientation.background;
        gauge_.progress = orientation.progress;
        gauge_.captionLeft = orientation.captionLeft.toString();
    }
    // Goes through setChecked(), so a real change calls back into the analysis through the click
    // handler, while an unchanged value does nothing.
    void setBuyingPressure(bool on) override { chkSentimentIndicator->setChecked(on); }

private:
    // As a first start leaves the window's boxes.
    std::array<RecordingBox, 11> boxes_{
        RecordingBox(false), RecordingBox(false), RecordingBox(false), RecordingBox(true),
        RecordingBox(true),  RecordingBox(true),  RecordingBox(true),  RecordingBox(true),
        RecordingBox(false), RecordingBox(false), RecordingBox(true)};
    std::array<RecordingPanel, 3> panels_{};
    RecordingGauge gauge_;
    // True only while setWhaleCount() or setPowerTotals() runs the base version.
    bool fromNumbers_ = false;
};

// Each name becomes an empty file in the temporary working directory before the harness is built.
struct AnalyticsOptionsForTest {
    QStringList filesInWorkingDir; // e.g. "Level1Bull.wav"
};

// Prepares the surroundings first and the harness last, and undoes them in reverse. It changes the
// process's default locale and current directory, so two fixtures alive at once would disturb each
// other.
class AnalyticsFixture {
public:
    explicit AnalyticsFixture(const AnalyticsOptionsForTest& options = {}) {
        // Fixes the locale so that formatted numbers do not depend on the machine. It is not put
        // back afterwards.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        oldCwd_ = QDir::currentPath();
        // Sound names are relative, so the current directory decides which files an alert finds.
        QDir::setCurrent(dir.path());
        for (const QString& name : options.filesInWorkingDir) {
            QFile f(dir.filePath(name));
            // Opening for writing is enough to create the file, and the QFile closes it at the end
            // of the loop body.
            f.open(QIODevice::WriteOnly);
        }
        harness = std::make_unique<AnalyticsHarness>(platform);
    }
    ~AnalyticsFixture() {
        // The harness goes first, while the platform it refers to and the working directory are
        // still in place.
        harness.reset();
        // The directory is left before the dir member removes it; otherwise the process would
        // stand in a deleted folder.
        QDir::setCurrent(oldCwd_);
    }
    AnalyticsFixture(const AnalyticsFixture&) = delete;
    AnalyticsFixture& operator=(const AnalyticsFixture&) = delete;

    // A const fixture still gives a harness that can be changed, as with a pointer.
    AnalyticsHarness& operator*() const { return *harness; }
    AnalyticsHarness* operator->() const { return harness.get(); }

    QTemporaryDir dir;
    RecordingPlatform platform;
    // Declared after platform, which it refers to, so it can never outlive it.
    std::unique_ptr<AnalyticsHarness> harness;

private:
    QString oldCwd_;
};

} // namespace tw::test
