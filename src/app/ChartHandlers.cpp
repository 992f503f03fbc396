// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the price chart: the pane and the strip chart, the
// "Chart" button and Ctrl+G, the feed of taker orders and whale windows,
// the [chart] settings and the highlight of a clicked summary row.

#include "ChartFeed.h"
#include "ChartPane.h"
#include "EventHistory.h"
#include "EventListModel.h"
#include "EventListView.h"
#include "IniFile.h"
#include "PriceChart.h"
#include "Radar.h"
#include "SceneBuilder.h"
#include "SettingsFile.h"
#include "unit1.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr std::string_view ChartSection = "chart";

std::int64_t nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

void TfrmMain::BuildChart() {
    ChartPane1 = new tw::ChartPane(TabSheet1);
    ChartPane1->hide();
    PageSplitter->insertWidget(0, ChartPane1); // above the event list

    StripChart = new tw::PriceChart(centralWidget());
    StripChart->setObjectName(QStringLiteral("StripChart"));
    StripChart->setCompact(true);
    StripChart->hide();
    auto* column = static_cast<QVBoxLayout*>(centralWidget()->layout());
    column->insertWidget(column->indexOf(Statusbar), StripChart);

    const auto source = [this](const QRectF& plot, double ratio) {
        tw::chart::SceneRequest request;
        request.plot = plot;
        request.endMs = nowMs();
        request.rangeMs = std::int64_t{Monitor_->chart().rangeMinutes} * 60 * 1000;
        request.devicePixelRatio = ratio;
        request.utcOffsetMs = tw::chart::localUtcOffsetMs(request.endMs);
        request.highlightedWindow = Monitor_->chart().highlighted;
        request.steady = true; // the chart scrolls its kept plot
        return tw::chart::buildScene(Monitor_->chart().data(), request);
    };
    ChartPane1->chart()->setSceneSource(source);
    StripChart->setSceneSource(source);

    cmdChart = new QPushButton(QStringLiteral("Chart"), Statusbar);
    cmdChart->setObjectName(QStringLiteral("cmdChart"));
    cmdChart->setFixedWidth(60);
    cmdChart->setToolTip(QStringLiteral("Show or hide the price chart (Ctrl+G)"));
    QHBoxLayout* row = Statusbar->row();
    row->insertWidget(row->indexOf(cmdExpand) + 1, cmdChart);
    connect(cmdChart, &QPushButton::clicked, this, [this] { cmdChartClick(cmdChart); });

    connect(ChartPane1, &tw::ChartPane::rangeChanged, this, [this](int minutes) {
        if (minutes == Monitor_->chart().rangeMinutes)
            return;
        Monitor_->chart().rangeMinutes = minutes;
        invalidateCharts();
        SaveChartSettings();
    });
    connect(LstMarketSentiment, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { LstMarketSentimentClick(index.row()); });
    BuildTape();
}

void TfrmMain::chartTicked() {
    invalidateCharts();
}

void TfrmMain::chartChanged() {
    if (chartShown())
        scheduleDisplay();
}

bool TfrmMain::chartShown() const {
    return ChartPane1 && !ChartPane1->isHidden();
}

void TfrmMain::cmdChartClick(QObject*) {
    const bool show = !chartShown();
    ChartPane1->setVisible(show);
    if (show)
        SharePage();
    if (Statusbar->Tag == 1) { // compact: the strip follows the pane
        auto* column = static_cast<QVBoxLayout*>(centralWidget()->layout());
        StripChart->setVisible(show);
        column->setStretchFactor(StripChart, show ? 1 : 0);
        if (show) {
            Statusbar->setFixedHeight(Statusbar->height() > 0 ? Statusbar->height() : 19);
            column->setStretchFactor(Statusbar, 0);
        } else {
            Statusbar->setMinimumHeight(0);
            Statusbar->setMaximumHeight(QWIDGETSIZE_MAX);
            column->setStretchFactor(Statusbar, 1);
        }
    }
    invalidateCharts();
    SaveChartSettings();
}

void TfrmMain::orderPassed(const tw::TakerOrder& order, bool whale, bool priceShown) {
    Monitor_->orderPassed(order, whale, priceShown);
}

void TfrmMain::liquidationShown(const tw::Liquidation& liquidation) {
    Monitor_->liquidationShown(liquidation);
}

void TfrmMain::orderCounted(const tw::TakerOrder& order, bool whale) {
    Radar_->order(order, whale, nowMs());
}

void TfrmMain::liquidationCounted(const tw::Liquidation& liquidation) {
    Radar_->liquidation(liquidation, nowMs());
}

void TfrmMain::whaleWindowOpened() {
    Monitor_->whaleWindowOpened();
}

void TfrmMain::whaleWindowClosed(std::string_view word, std::uint64_t bought, std::uint64_t sold) {
    Monitor_->whaleWindowClosed(word, bought, sold);
}

void TfrmMain::LstMarketSentimentClick(int row) {
    const std::int64_t windowMs = EventModel_->windowAt(row);
    Monitor_->chart().highlighted =
        windowMs != 0 ? std::optional<std::int64_t>(windowMs) : std::nullopt;
    // An older window widens the range to show it; one older than the
    // widest is named in the chart instead.
    if (windowMs != 0)
        if (const auto minutes =
                tw::chart::rangeShowing(windowMs, nowMs(), Monitor_->chart().rangeMinutes);
            minutes && *minutes != Monitor_->chart().rangeMinutes)
            ChartPane1->setRangeMinutes(*minutes); // rangeChanged redraws and saves
    invalidateCharts();
}

void TfrmMain::invalidateCharts() {
    if (chartShown())
        ChartPane1->chart()->invalidate();
    if (StripChart->isVisible())
        StripChart->invalidate();
}

bool TfrmMain::renderChart() {
    const std::uint64_t revision = Monitor_->chart().data().revision();
    if (revision == ChartRevision_)
        return false;
    // A chart moves at a glance's pace: four drawings a second at most, the
    // rest of the ticks' changes fold into the next (the clock catches the last).
    if (ChartDrawn_.isValid() && ChartDrawn_.elapsed() < ChartRefreshMs)
        return false;
    ChartDrawn_.start();
    ChartRevision_ = revision;
    invalidateCharts();
    return chartShown();
}

void TfrmMain::LoadChartSettings() {
    const tw::IniFile& ini = Settings_->ini();
    const auto minutes =
        static_cast<int>(ini.readInteger(ChartSection, "range", Monitor_->chart().rangeMinutes));
    {
        // Setting the range would save it while the pane is still hidden:
        // the shown state would be lost for the next start.
        const QSignalBlocker loading(ChartPane1);
        ChartPane1->setRangeMinutes(minutes);
    }
    Monitor_->chart().rangeMinutes = ChartPane1->rangeMinutes();
    if (ini.readBool(ChartSection, "shown", false) != chartShown())
        ChartPane1->setVisible(!chartShown());
}

void TfrmMain::SaveChartSettings() {
    ReportSettingsWrite(Settings_->write([this](tw::IniFile& ini) {
        ini.setValue(ChartSection, "shown", chartShown() ? "1" : "0");
        ini.setValue(ChartSection, "range", std::to_string(Monitor_->chart().rangeMinutes));
    }));
}
