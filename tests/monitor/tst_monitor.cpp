// SPDX-License-Identifier: GPL-3.0-or-later
// One Monitor, two faces, no widgets: a replay of whale orders and
// liquidations goes through the monitor once as the window wires it (rows
// into its event list) and once inside the headless run (rows as journal
// lines), and both store the same: the rows, the chart's prices, whale
// bubbles, liquidations and windows, and hand forwarding the same events.

#include "AlertEvent.h"
#include "AppConfigFile.h"
#include "ChartHistory.h"
#include "DateTime.h"
#include "EventListModel.h"
#include "HeadlessMonitor.h"
#include "HistoryStore.h"
#include "IniFile.h"
#include "Monitor.h"
#include "NullPlatform.h"
#include "WhaleAnalytics.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

// Gives one trade insert message on a single line, so messages joined with '\n' make a replay file
// with one message per line. The side goes in unescaped and must be plain text. Size is the figure
// the test later expects back as USD: trade(500000, "Buy", 42010) ends up as the whale "1 500000
// 42010".
QByteArray trade(int size, const char* side, int price) {
    return "{\"table\":\"trade\",\"action\":\"insert\",\"data\":[{\"symbol\":\"XBTUSD\",\"side\":"
           "\"" +
           QByteArray(side) + "\",\"size\":" + QByteArray::number(size) +
           ",\"price\":" + QByteArray::number(price) + "}]}";
}

// Side and price are fixed: a forced Sell at 40000, which the checks expect back as a liquidated
// long. With leavesQty 250000 the stored USD is 250000, so the quantity is the value and is not
// multiplied by the price.
QByteArray liquidation(const char* id, int size) {
    return "{\"table\":\"liquidation\",\"action\":\"insert\",\"data\":[{\"orderID\":\"" +
           QByteArray(id) +
           "\",\"symbol\":\"XBTUSD\",\"side\":\"Sell\",\"price\":40000,\"leavesQty\":" +
           QByteArray::number(size) + "}]}";
}

// False when the file can't be opened or takes fewer bytes than given. The QFile closes on return,
// so the bytes are written out before the caller loads the file.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct RecordedAlerts final : tw::AlertEventSink {
    QStringList events; // kind, market, side, usd, level
    void alertEvent(const tw::AlertEvent& e) override {
        // USD is rounded to whole dollars to keep the expected strings exact. An empty market
        // leaves two spaces in a row, as in "1  Buy 650026 0" for the summary.
        events << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(int(e.kind))
                      .arg(e.market, e.side)
                      .arg(e.usd, 0, 'f', 0)
                      .arg(e.level);
    }
};

// The window's wiring without its widgets: the same views, rows into the
// event list as TfrmMain::rowAdded puts them, the start order of FormCreate.
class WindowWiring final : public tw::MonitorState,
                           public tw::StreamView,
                           public tw::AnalyticsOptions,
                           public tw::AnalyticsOutput,
                           public tw::SignalSink,
                           public tw::MonitorFace {
public:
    // The one object stands in for all six views, so the monitor calls back into it. The start
    // calls wait for the constructor body, when every member they may reach exists.
    WindowWiring(tw::Platform& platform, const tw::AppConfig& config)
        : monitor(platform, config, tw::MonitorViews{*this, *this, *this, *this, *this, *this},
                  list, nullptr, &parent) {
        monitor.startHistory();
        // Stays empty until the replay reports its end, so "not finished yet" can be told from
        // "finished badly".
        monitor.startRecordingAndReplay([this](bool played) { this->played = played; });
        monitor.startForwarding(tw::IniFile::load(config.settingsPath));
    }

    QString contractSymbol() const override { return QStringLiteral("XBTUSD"); }
    bool showPriceInCaption() const override { return false; }
    bool displayMarketPrice() const override { return true; }
    bool autoCopyOn() const override { return false; }
    bool ReplayStandsIn() const override { return monitor.replayStandsIn(); }
    void setContractReadOnly(bool) override {}
    void setConnectEnabled(QObject*, bool) override {}
    // A row is handed to the monitor and not put into the list here; rowAdded does that.
    void AddEventRow(const QString& caption, const QStringList& subItems) override {
        monitor.addRow(caption, subItems, false);
    }
    void showCaptionPrice(std::string_view) override {}
    void showMarketPrice(std::int64_t) override {}
    void FirstTradeGaugeStep(const QString& side) override {
        monitor.analytics().FirstTradeGaugeStep(side);
    }
    void AutoCopyPrice(const QString&, const QString&) override {}

    // These fixed answers keep sounds, notifications and the optional displays off, so a run
    // depends on the replay and not on user settings.
    bool audioMuted() const override { return true; }
    bool levelSoundOn(int) const override { return false; }
    bool onlyPumpDump() const override { return false; }
    bool notificationsOn() const override { return false; }
    bool buyingPressure() const override { return false; }
    bool resetSentimentOnToggle() const override { return false; }
    bool taskbarSentiment() const override { return false; }
    // The caption and the gauge position are kept and read back, because the interface has a
    // getter for each as well as a setter. The other setters have no getter here and can drop
    // their value.
    QString whaleCountCaption() const override { return whaleCount; }
    void setWhaleCountCaption(const QString& caption) override { whaleCount = caption; }
    void setPowerCaption(const QString&) override {}
    void setPowerColor(tw::TColor) override {}
    void setCountdownCaption(const QString&) override {}
    std::int64_t gaugeMax() const override { return 100; }
    std::int64_t gaugePosition() const override { return gauge; }
    void setGaugePosition(std::int64_t position) override { gauge = position; }
    void setGaugeOrientation(const tw::GaugeOrientation&) override {}
    void setBuyingPressure(bool) override {}
    void whaleWindowOpened() override { monitor.whaleWindowOpened(); }
    void whaleWindowClosed(std::string_view word, std::uint64_t bought,
                           std::uint64_t sold) override {
        monitor.whaleWindowClosed(word, bought, sold);
    }

    void AddEventRowNow(const QStringList& subItems) override { monitor.addRowNow(subItems); }
    bool signalAlertWanted(bool) const override { return false; }
    bool deskAllowsNotifications() const override { return false; }
    void playTradingViewAlert(const QString&, bool, QString) override {}

    void rowAdded(const QString& caption, const QStringList& subItems, bool,
                  std::uint64_t cascadeId) override {
        // The insert must come first: the tag goes to whatever row is on top, so the other order
        // would mark an older row. An id of 0 means the row belongs to no cascade.
        list.insertTop(caption, subItems);
        if (cascadeId != 0)
            list.tagTopRowCascade(cascadeId);
    }

    // Members are built in this order and destroyed in reverse. The monitor holds references to
    // the list and the parent and its callback writes to played, so it must stay last: built after
    // them, gone before them.
    QObject parent;
    tw::EventListModel list;
    QString whaleCount;
    std::int64_t gauge = 50;
    std::optional<bool> played;
    tw::Monitor monitor;
};

// What a run left in its history: the rows the pipeline wrote (not the
// start-up notes, whose faces differ), and the chart's tables.
struct Stored {
    // Newest first, each as its kind, a colon and the cells joined by '|'.
    QStringList rows;
    int seconds = 0;
    QStringList whales;
    QStringList liquidations;
    QStringList windows;
};

Stored readStore(const QString& path) {
    Stored stored;
    tw::history::HistoryStore store;
    // A true result from open means failure. The empty Stored that comes back then fails the
    // caller's comparisons instead of reading a store that isn't open.
    if (store.open(path, tw::history::HistoryStore::Mode::ReadOnly))
        return stored;
    for (const auto& row : store.newestBefore(tw::history::HistoryStore::Newest, 100)) {
        if (row.kind == tw::history::RowKind::Listener || row.kind == tw::history::RowKind::Notice)
            continue;
        QStringList texts = row.subItems;
        // A summary loses its first cell, leaving for example "500,006.00|150,020.00|Bullish". The
        // empty check matters because removeFirst needs an element.
        if (row.kind == tw::history::RowKind::Summary && !texts.isEmpty())
            texts.removeFirst(); // the window's length in seconds, read off the clock
        stored.rows << tw::history::kindName(row.kind) + u": " + texts.join(u'|');
    }
    tw::history::ChartHistory chart(store);
    chart.forEachSecond(QStringLiteral("bitmex:XBTUSD"), 0, [&](const auto&) { ++stored.seconds; });
    chart.forEachWhale(0, [&](const tw::history::ChartHistory::Whale& w) {
        // The buy flag prints as 1 or 0, so a sell of 150000 at 41990 reads "bitmex:XBTUSD 0
        // 150000 41990".
        stored.whales
            << QStringLiteral("%1 %2 %3 %4").arg(w.market).arg(w.buy).arg(w.usd).arg(w.price);
    });
    chart.forEachLiquidation(0, [&](const tw::history::ChartHistory::Liquidation& l) {
        stored.liquidations
            << QStringLiteral("%1 %2 %3 %4").arg(l.market).arg(l.longs).arg(l.usd).arg(l.price);
    });
    chart.forEachWindow(0, [&](const tw::history::ChartHistory::Window& w) {
        stored.windows << QStringLiteral("%1 %2 %3 %4")
                              .arg(w.word)
                              .arg(w.bought)
                              .arg(w.sold)
                              .arg(w.eventId != 0);
    });
    return stored;
}

// The whale window's nine countdown ticks, as the timer would give them.
void closeWhaleWindow(tw::WhaleAnalytics& analytics) {
    // Ticking by hand saves waiting for the real timer. The isActive check stops the loop early if
    // the timer has already ticked on its own during the event loop, so a closed window gets no
    // extra tick.
    for (int tick = 0; tick < 9 && analytics.PurchaseCounter->isActive(); ++tick)
        analytics.PurchaseCounterTimer(analytics.PurchaseCounter);
}

} // namespace

class TestMonitor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row. The window row must stay first, since the headless row is compared with its result.
    void bothFacesStoreTheSame_data();
    void bothFacesStoreTheSame();
};

void TestMonitor::bothFacesStoreTheSame_data() {
    QTest::addColumn<bool>("headless");
    QTest::newRow("as the window wires it") << false;
    QTest::newRow("as the headless run wires it") << true;
}

void TestMonitor::bothFacesStoreTheSame() {
    QFETCH(bool, headless);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("whales.ini"));
    // The liquidation threshold of 100000 lies below the replayed 250000, so that event counts.
    // The stream address is on the local machine.
    QVERIFY(writeFile(ini, "[stream]\nhost=127.0.0.1\nport=9\n"
                           "[liquidations]\nbitmex:XBTUSD=100000\n"));
    const QString replay = dir.filePath(QStringLiteral("session.jsonl"));
    // Two of the four trades are whale orders, 500000 and 150000; those of 100 and 20 are too
    // small. The liquidation sits between the whales, and the forwarded events are expected in
    // that same order.
    QVERIFY(writeFile(replay, trade(100, "Buy", 42000) + '\n' + trade(500000, "Buy", 42010) + '\n' +
                                  liquidation("a", 250000) + '\n' + trade(150000, "Sell", 41990) +
                                  '\n' + trade(20, "Sell", 41980) + '\n'));
    tw::AppConfig config = tw::readAppConfig(tw::IniFile::load(ini.toStdString()));
    config.settingsPath = ini.toStdString();
    config.historyPath = dir.filePath(QStringLiteral("history.sqlite"));
    config.replayFile = replay.toStdString();
    config.replaySpeed = 0;

    tw::NullPlatform platform;
    // Declared outside the block so that it outlives the monitor, which is given its address.
    RecordedAlerts forwarded;
    {
        std::unique_ptr<WindowWiring> window;
        std::unique_ptr<tw::HeadlessMonitor> run;
        tw::Monitor* monitor = nullptr;
        bool played = false;
        if (headless) {
            run = std::make_unique<tw::HeadlessMonitor>(
                platform, nullptr, config, tw::IniFile::load(config.settingsPath), nullptr);
            // Set before start so that the end of the run can't be missed. Any exit code but 0
            // leaves played false and the wait below times out.
            run->onRunEnded([&played](int exitCode) { played = exitCode == 0; });
            run->start();
            monitor = &run->monitor();
        } else {
            window = std::make_unique<WindowWiring>(platform, config);
            monitor = &window->monitor;
        }
        // Attached before the event loop runs again, so even the first whale order reaches this
        // sink.
        monitor->analytics().setAlertSink(&forwarded);
        // The replay plays on the event loop; then the whale window closes.
        QTRY_COMPARE(monitor->chart().data().whales().size(), std::size_t(2));
        // 41980 is the price of the last trade. Waiting for it makes sure the small sell is
        // counted before the window closes: 150000 + 20 gives the 150020 sold in the summary.
        QTRY_COMPARE(monitor->chart().data().prices().lastPrice(), std::optional<double>(41980));
        closeWhaleWindow(monitor->analytics());
        if (headless)
            QTRY_VERIFY(played); // the run ends once its last window is summed up
        else
            QTRY_VERIFY(window->played.value_or(false));
        // The chart in memory has the prices and the bubbles.
        QCOMPARE(monitor->chart().data().whales().size(), std::size_t(2));
        QCOMPARE(monitor->chart().data().liquidations().size(), std::size_t(1));
    } // the history and the chart's last second close here

    const Stored stored = readStore(config.historyPath);
    // The liquidation came in first but stands second, because the store is read newest first.
    // Whale orders are expected in the chart's table and not among these rows.
    QCOMPARE(stored.rows,
             (QStringList{QStringLiteral("summary: 500,006.00|150,020.00|Bullish"),
                          QStringLiteral("liquidation: Long liquidated|$250,000|40,000.00")}));
    // Four trades were replayed, but the chart keeps prices by the second and one entry is
    // expected for them all.
    QCOMPARE(stored.seconds, 1);
    QCOMPARE(stored.whales, (QStringList{QStringLiteral("bitmex:XBTUSD 1 500000 42010"),
                                         QStringLiteral("bitmex:XBTUSD 0 150000 41990")}));
    QCOMPARE(stored.liquidations, QStringList{QStringLiteral("bitmex:XBTUSD 1 250000 40000")});
    QCOMPARE(stored.windows, QStringList{QStringLiteral("Bullish 500006 150020 1")});
    // Kind, market, side, USD, level: whale orders, the liquidation, the summary.
    QCOMPARE(forwarded.events, (QStringList{QStringLiteral("0 XBTUSD Buy 500000 2"),
                                            QStringLiteral("3 XBTUSD Long 250000 0"),
                                            QStringLiteral("0 XBTUSD Sell 150000 1"),
                                            QStringLiteral("1  Buy 650026 0")}));

    // Both faces leave the same: the first run's result is the reference.
    static Stored reference;
    static QStringList referenceEvents;
    if (!headless) {
        reference = stored;
        referenceEvents = forwarded.events;
        return;
    }
    QCOMPARE(stored.rows, reference.rows);
    QCOMPARE(stored.seconds, reference.seconds);
    QCOMPARE(stored.whales, reference.whales);
    QCOMPARE(stored.liquidations, reference.liquidations);
    QCOMPARE(stored.windows, reference.windows);
    QCOMPARE(forwarded.events, referenceEvents);
}

// The guiless main gives a core application with an event loop, which the replay and the QTRY
// waits need, but no display. The moc include must follow because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestMonitor)
#include "tst_monitor.moc"
