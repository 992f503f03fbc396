// SPDX-License-Identifier: GPL-3.0-or-later
// The chart in the window: hidden until the "Chart" button or Ctrl+G opens
// it, remembered in [chart] of the settings file, fed by the trade reader,
// a small chart in compact mode, and a click on a summary row highlighting
// that window's span, widening the range to show an older one or saying in
// the chart that it is older than the widest.

#include "ChartFeed.h"
#include "ChartPane.h"
#include "EventListModel.h"
#include "EventListView.h"
#include "FormFixture.h"
#include "IniFile.h"
#include "PriceChart.h"
#include "StreamSession.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

// Autoconnect is off unless a test brings its own settings text, as the restart tests do with the
// file an earlier form wrote.
FormOptions quiet(QByteArray ini = "[default]\nautoconnect=0\n") {
    FormOptions options;
    options.iniText = std::move(ini);
    return options;
}

// An XBTUSD contract is worth one dollar, so the dollar value equals the size whatever the price
// is.
tw::TakerOrder xbt(double price, std::int64_t size) {
    tw::TakerOrder order;
    order.venue = "bitmex";
    order.symbol = "XBTUSD";
    order.price = price;
    order.size = size;
    order.usd = double(size);
    return order;
}

// The file is loaded again on each call, so this shows what is on disk and not what the form holds
// in memory. A missing key gives an empty optional, which differs from a key with an empty value.
std::optional<std::string> iniValue(const FormFixture& fx, const char* section, const char* key) {
    return tw::IniFile::load(fx.settingsPath().toStdString()).value(section, key);
}

// A whale window the way the stream and the analysis run it: prices, a whale
// order, and the nine countdown ticks that write the summary.
void runWhaleWindow(TfrmMain& form) {
    // The prices matter to the tests: the whale at 64,100 gives the price at open and the last
    // order at 64,150 the price at the summary. Only the whale order passes true as its first
    // flag.
    form.orderPassed(xbt(64'000, 10), false, true);
    form.orderPassed(xbt(64'100, 150'000), true, true);
    form.WhaleStep(150'000, "Buy");
    form.orderPassed(xbt(64'150, 10), false, true);
    // The countdown is driven by hand, so a test need not wait for real ticks. The ninth one
    // writes the summary row.
    for (int i = 0; i < 9; ++i)
        form.PurchaseCounterTimer(form.PurchaseCounter);
}

} // namespace

class TestChartWindow : public QObject {
    Q_OBJECT
private slots:
    // The first form lives in a block of its own and is gone before the second starts, as in a
    // real restart. Only the settings text passes between them.
    void hiddenUntilOpenedThenRemembered() {
        std::optional<std::string> written;
        QString path;
        {
            FormFixture fx(quiet());
            auto* pane = fx.control<tw::ChartPane>("ChartPane1");
            auto* button = fx.control<QPushButton>("cmdChart");
            QCOMPARE(button->text(), QStringLiteral("Chart"));
            // isHidden asks for the pane's own state and does not depend on the form being on
            // screen, which isVisible would.
            QVERIFY(pane->isHidden());
            QVERIFY(!iniValue(fx, "chart", "shown")); // nothing written before
            button->click();
            QVERIFY(!pane->isHidden());
            QCOMPARE(iniValue(fx, "chart", "shown"), std::optional<std::string>("1"));
            // Index 2 is the 60 minute range. The change is on disk right after it, with no save
            // button pressed.
            fx.control<QComboBox>("cmbChartRange")->setCurrentIndex(2);
            QCOMPARE(iniValue(fx, "chart", "range"), std::optional<std::string>("60"));
            // The options of [default] stay as the user saved them.
            QCOMPARE(iniValue(fx, "default", "autoconnect"), std::optional<std::string>("0"));
            // Writing [chart] must not fill [default] with the values of options the user never
            // saved.
            QVERIFY(!iniValue(fx, "default", "alert1"));
            QFile ini(fx.settingsPath());
            QVERIFY(ini.open(QIODevice::ReadOnly));
            written = ini.readAll().toStdString();
        }
        FormFixture again(quiet(QByteArray::fromStdString(*written)));
        QVERIFY(!again.control<tw::ChartPane>("ChartPane1")->isHidden());
        QCOMPARE(again.control<tw::ChartPane>("ChartPane1")->rangeMinutes(), 60);
        // The range is held both by the pane and by the feed, and the two have to agree after a
        // start.
        QCOMPARE(again->chartFeed().rangeMinutes, 60);
    }

    // The combo box lists its ranges in this order, so the index and the minutes have to be kept
    // in step.
    void shownStateAndRangeSurviveEveryRestart_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("index");
        QTest::newRow("5 minutes") << 5 << 0;
        QTest::newRow("15 minutes") << 15 << 1;
        QTest::newRow("60 minutes") << 60 << 2;
    }

    // Reading the range at start must not write [chart] back while the pane
    // is still hidden: the chart stays open start after start.
    void shownStateAndRangeSurviveEveryRestart() {
        QFETCH(int, minutes);
        QFETCH(int, index);
        QByteArray written;
        {
            FormFixture fx(quiet());
            fx.control<QPushButton>("cmdChart")->click();
            fx.control<QComboBox>("cmbChartRange")->setCurrentIndex(index);
            QFile ini(fx.settingsPath());
            QVERIFY(ini.open(QIODevice::ReadOnly));
            written = ini.readAll();
        }
        // Each start gets the file that the start before it left. A wrong write during the first
        // start would thus show as a hidden chart in the second, which a single restart would
        // miss.
        for (int start = 1; start <= 3; ++start) {
            FormFixture fx(quiet(written));
            QVERIFY2(!fx.control<tw::ChartPane>("ChartPane1")->isHidden(),
                     qPrintable(QStringLiteral("start %1").arg(start)));
            QCOMPARE(fx.control<tw::ChartPane>("ChartPane1")->rangeMinutes(), minutes);
            QCOMPARE(fx->chartFeed().rangeMinutes, minutes);
            QCOMPARE(iniValue(fx, "chart", "shown"), std::optional<std::string>("1"));
            // The file is checked after the start as well, since the screen may be right while the
            // stored range is already wrong.
            QCOMPARE(iniValue(fx, "chart", "range"),
                     std::optional<std::string>(std::to_string(minutes)));
            QFile ini(fx.settingsPath());
            QVERIFY(ini.open(QIODevice::ReadOnly));
            written = ini.readAll();
        }
    }

    void ctrlGToggles() {
        FormFixture fx(quiet());
        fx->show();
        // A key shortcut reaches only an active window, so the form has to be shown and activated
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
        fx->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.form.get()));
        auto* pane = fx.control<tw::ChartPane>("ChartPane1");
        QTest::keyClick(fx.form.get(), Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY(!pane->isHidden());
        QTest::keyClick(fx.form.get(), Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY(pane->isHidden());
        // Closing writes a 0 and does not remove the key.
        QCOMPARE(iniValue(fx, "chart", "shown"), std::optional<std::string>("0"));
    }

    void tradeReaderFeedsTheChart() {
        FormFixture fx(quiet());
        // No connection is made in this test, so the flag is set by hand before a message is
        // handed in.
        fx->CanReceiveJson = true;
        const QByteArray message =
            R"({"table":"trade","action":"insert","data":[)"
            R"({"timestamp":"2021-04-17T16:40:51.893Z","symbol":"XBTUSD","side":"Sell","size":120000,"price":61234.5},)"
            R"({"timestamp":"2021-04-17T16:40:51.893Z","symbol":"XBTUSD","side":"Sell","size":30000,"price":61230})"
            R"(]})";
        // The two trades share time, symbol and side, so they are taken as two fills of one taker
        // order: 120,000 and 30,000 make one whale of 150,000.
        fx->streamSession()->deliverMessage({message.constData(), std::size_t(message.size())});
        const tw::chart::ChartData& data = fx->chartFeed().data();
        // The last price is that of the second fill, 61,230, and not that of the first or an
        // average.
        QCOMPARE(*data.prices().lastPrice(), 61230.0);
        QCOMPARE(data.whales().size(), std::size_t{1});
        QCOMPARE(data.whales().back().usd, 150000.0);
        QCOMPARE(data.whales().back().side, tw::TakerSide::Sell);
        QCOMPARE(data.whales().back().fills, 2u);
        // The whale opened a window on the chart as well.
        QCOMPARE(data.windows().size(), std::size_t{1});
        QVERIFY(data.windows().back().open());
    }

    void clickedSummaryHighlightsItsSpan() {
        FormFixture fx(quiet());
        fx->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
        fx.control<QPushButton>("cmdChart")->click();
        runWhaleWindow(*fx);
        // The newest row goes on top, so the summary moves from index 0 to 1. The new row also
        // serves as one without a window for the last click.
        fx->AddEventRowNow({"TRADINGVIEW", "SIGNAL", "LONG", "later"});

        auto* list = fx.control<tw::EventListView>("LstMarketSentiment");
        tw::EventListModel& model = fx->eventList();
        QCOMPARE(model.row(1).subItems.value(3), QStringLiteral("Bullish"));
        // The window's opening time ties the row to its span on the chart. Zero means the row has
        // no window.
        const std::int64_t windowMs = model.windowAt(1);
        QVERIFY(windowMs != 0);
        // The change is worked out from the price at open: 50 / 64,100 is 0.078 %, shown as +0.08
        // %.
        QVERIFY(model.data(model.index(1, 0), Qt::ToolTipRole)
                    .toString()
                    .startsWith(
                        QStringLiteral("Price at open: 64,100.0\nAt summary: 64,150.0 (+0.08 %)")));

        auto* chart = fx.control<tw::PriceChart>("PriceChart1");
        // Zero stands for no highlight. It cannot be mistaken for the span looked for, as windowMs
        // was just checked not to be zero.
        const auto highlighted = [chart] {
            for (const tw::chart::Span& s : chart->scene().spans)
                if (s.highlighted)
                    return s.id;
            return std::int64_t{0};
        };
        // Held back display work is flushed first, and repaint() then paints at once without
        // waiting for the event loop, so the scene read next is up to date.
        fx->flushDisplay();
        chart->repaint();
        QCOMPARE(highlighted(), std::int64_t{0});
        QCOMPARE(chart->scene().spans.size(), std::size_t{1});
        QCOMPARE(chart->scene().spans.front().word, QStringLiteral("Bullish"));

        // visualRect counts in the viewport's coordinates, so the click goes to the viewport and
        // not to the list itself.
        const QRect cell = list->visualRect(model.index(1, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        chart->repaint();
        QCOMPARE(highlighted(), windowMs);
        // A row that is no summary takes the highlight away.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(model.index(0, 1)).center());
        // The row on top has no window, so the highlight has to go and must not stay on the last
        // summary.
        chart->repaint();
        QCOMPARE(highlighted(), std::int64_t{0});
    }

    void olderWindowWidensTheRange() {
        FormFixture fx(quiet());
        fx->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
        fx.control<QPushButton>("cmdChart")->click();
        auto* pane = fx.control<tw::ChartPane>("ChartPane1");
        pane->setRangeMinutes(5);
        QCOMPARE(fx->chartFeed().rangeMinutes, 5);
        // The chart gets one current price, so that the old windows are not all it has.
        fx->orderPassed(xbt(64'000, 10), false, true);

        // Two summary rows whose windows came back from the store: two hours
        // and ten minutes old.
        constexpr std::int64_t Minute = 60'000;
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        tw::chart::ChartData& data = fx->chartFeed().data();
        tw::EventListModel& model = fx->eventList();
        // The older window goes in first. Rows are added on top, so row 0 is the one of ten
        // minutes and row 1 the one of two hours.
        for (const std::int64_t age : {120 * Minute, 10 * Minute}) {
            // The window lasts 11 seconds, to match the 00:00:11 of its row.
            data.restoreWindow({now - age, now - age + 11'000, "Bullish", 2, 1});
            fx->AddEventRowNow({"00:00:11", "2.00", "1.00", "Bullish"});
            // The tag goes to whichever row is on top, so it has to follow the adding directly.
            model.tagTopRow(now - age);
        }
        auto* chart = fx.control<tw::PriceChart>("PriceChart1");
        // The result points to a span of the current scene, so it is asked for again after each
        // repaint.
        const auto highlightedSpan = [chart]() -> const tw::chart::Span* {
            for (const tw::chart::Span& s : chart->scene().spans)
                if (s.highlighted)
                    return &s;
            return nullptr;
        };

        // Ten minutes do not fit into 5, and 15 is the next range that holds them, so the chart
        // does not jump to 60.
        fx->LstMarketSentimentClick(0); // ten minutes old: 15 min shows it
        QCOMPARE(pane->rangeMinutes(), 15);
        QCOMPARE(fx->chartFeed().rangeMinutes, 15);
        // A range widened by a click is saved just like one picked in the box.
        QCOMPARE(iniValue(fx, "chart", "range"), std::optional<std::string>("15"));
        chart->repaint();
        const tw::chart::Span* span = highlightedSpan();
        QVERIFY(span);
        QCOMPARE(span->id, now - 10 * Minute);
        // The span begins inside the plot, so it is seen whole and not cut at the left edge.
        QVERIFY(span->left > chart->scene().view.plot.left());
        QVERIFY(chart->scene().notice.isEmpty());

        // 120 minutes are beyond the widest range, so widening would gain nothing: the range stays
        // at 15 and the chart shows a notice in place of a highlight.
        fx->LstMarketSentimentClick(1); // two hours old: not even 60 min shows it
        QCOMPARE(pane->rangeMinutes(), 15);
        chart->repaint();
        QVERIFY(!highlightedSpan());
        // The time in the middle of the notice depends on when the test runs, so just its
        // beginning and its end are compared.
        QVERIFY2(chart->scene().notice.startsWith(QStringLiteral("The whale window of ")) &&
                     chart->scene().notice.endsWith(
                         QStringLiteral(" is older than the 15 minutes shown")),
                 qPrintable(chart->scene().notice));
        // Screen readers get the notice too, possibly a little later than the paint, hence the
        // polling.
        QTRY_VERIFY(chart->accessibleDescription().endsWith(chart->scene().notice));

        fx->LstMarketSentimentClick(0); // back in sight: the notice goes
        chart->repaint();
        QVERIFY(highlightedSpan());
        QVERIFY(chart->scene().notice.isEmpty());
    }

    // Both forms use one history file in the test's folder. The settings are not carried over, so
    // what the second form knows of the window comes from that store.
    void restartKeepsTheChartFull() {
        QTemporaryDir storeDir;
        const QString store = storeDir.filePath("history.sqlite");
        FormOptions options = quiet();
        // The path is captured by value, so the same options can configure both forms.
        options.configure = [store](tw::AppConfig& config) { config.historyPath = store; };
        std::int64_t windowMs = 0;
        {
            FormFixture fx(options);
            runWhaleWindow(*fx);
            windowMs = fx->eventList().windowAt(0);
            QVERIFY(windowMs != 0);
        }
        FormFixture fx(options);
        const tw::chart::ChartData& data = fx->chartFeed().data();
        // The last price is back before any new trade arrives, and so are the whale and its
        // window.
        QCOMPARE(*data.prices().lastPrice(), 64'150.0);
        QCOMPARE(data.whales().size(), std::size_t{1});
        QCOMPARE(data.whales().back().price, 64'100.0);
        QCOMPARE(data.windows().size(), std::size_t{1});
        // The opening time has to come back to the millisecond, since it is what links rows and
        // spans.
        QCOMPARE(data.windows().back().openMs, windowMs);
        QCOMPARE(data.windows().back().word, std::string("Bullish"));

        // The stored summary row comes back with its window and its context.
        tw::EventListModel& model = fx->eventList();
        // The list loads older rows in portions, so it is fetched to its end before the search.
        while (model.canFetchMore({}))
            model.fetchMore({});
        // The summary is found by its window, as its place in the list depends on what else the
        // start has added.
        int summary = -1;
        for (int i = 0; i < model.count(); ++i)
            if (model.windowAt(i) == windowMs)
                summary = i;
        QVERIFY(summary >= 0);
        QVERIFY(model.data(model.index(summary, 0), Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("At summary: 64,150.0")));
        // A restored row must work like a fresh one: clicking it highlights the restored window.
        fx->LstMarketSentimentClick(summary);
        QCOMPARE(fx->chartFeed().highlighted, std::optional<std::int64_t>(windowMs));
    }

    // cmdExpandClick switches between the full and the compact window, so each call below undoes
    // the one before. The strip needs both compact mode and an open chart.
    void compactModeShowsTheStrip() {
        FormFixture fx(quiet());
        fx->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
        auto* strip = fx.control<tw::PriceChart>("StripChart");
        fx->cmdExpandClick(nullptr); // compact without the chart: as before
        QVERIFY(strip->isHidden());
        // Back to the full window, so that the chart can be opened there before going compact
        // again.
        fx->cmdExpandClick(nullptr);
        fx.control<QPushButton>("cmdChart")->click();
        fx->cmdExpandClick(nullptr);
        QVERIFY(!strip->isHidden());
        QVERIFY(strip->compact());
        fx.control<QPushButton>("cmdChart")->click(); // the strip follows the pane
        QVERIFY(strip->isHidden());
        // Going back to the full window must not bring the strip back either.
        fx->cmdExpandClick(nullptr);
        QVERIFY(strip->isHidden());
    }
};

QTEST_MAIN(TestChartWindow)
#include "tst_chart_window.moc"
