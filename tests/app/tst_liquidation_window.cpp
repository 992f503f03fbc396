// SPDX-License-Identifier: GPL-3.0-or-later
// Liquidations in the window: off without [liquidations] (the message is no
// trade and no row), on with it: one row per cascade that keeps counting in
// the list and in the history, one sound and notification per cascade, a
// marker on the chart for each one shown (kept through a restart), and
// never a whale.

#include "AlertEvent.h"
#include "ChartFeed.h"
#include "EventListModel.h"
#include "FormFixture.h"
#include "HistoryStore.h"
#include "LiquidationRows.h"
#include "MessageText.h"
#include "StreamSession.h"
#include "unit1.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tw::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray longLiquidated(int order, int usd) {
    return R"({"table":"liquidation","action":"insert","data":[{"orderID":"o)" +
           QByteArray::number(order) + R"(","symbol":"XBTUSD","side":"Sell","price":36285,)" +
           R"("leavesQty":)" + QByteArray::number(usd) + "}]}";
}

// As the reader gets it once the upgrade is through.
void deliver(FormFixture& fx, const QByteArray& message) {
    fx->CanReceiveJson = true;
    fx->streamSession()->setReading(true);
    fx->streamSession()->deliverMessage({message.constData(), std::size_t(message.size())});
}

struct RecordedAlerts final : tw::AlertEventSink {
    std::vector<tw::AlertEvent> events;
    void alertEvent(const tw::AlertEvent& event) override { events.push_back(event); }
};

int liquidationRows(const tw::EventListModel& list) {
    int rows = 0;
    for (int i = 0; i < list.count(); ++i)
        rows += list.row(i).subItems.value(0).contains(u"liquidated");
    return rows;
}

} // namespace

class TestLiquidationWindow : public QObject {
    Q_OBJECT
private slots:
    void offWithoutTheSection();
    void cascadeIsOneCountingRow();
    void subscriptionOnlyWhenOn();
    void replayCarriesThem();
};

void TestLiquidationWindow::offWithoutTheSection() {
    FormOptions options;
    options.filesInWorkingDir = {u"liquidation.wav"_s};
    FormFixture fx(options);
    const int before = fx->eventList().count();
    deliver(fx, longLiquidated(1, 500000));
    QCOMPARE(fx->eventList().count(), before);
    QVERIFY(fx.platform.sounds.isEmpty());
    QCOMPARE(fx->WhaleIntensitySale, 0);
}

void TestLiquidationWindow::cascadeIsOneCountingRow() {
    FormOptions options;
    options.filesInWorkingDir = {u"liquidation.wav"_s};
    QTemporaryDir store;
    const QString historyPath = store.filePath(u"history.sqlite"_s);
    options.configure = [&](tw::AppConfig& config) {
        config.liquidations = {{u"bitmex"_s, u"XBTUSD"_s, 100000}};
        config.historyPath = historyPath;
    };
    {
        FormFixture fx(options);
        fx.control<QCheckBox>("chkNotifications")->setChecked(true);
        fx.control<QCheckBox>("chkOnlyPumpDump")->setChecked(false);
        RecordedAlerts forwarded;
        fx->analytics().setAlertSink(&forwarded);
        const tw::EventListModel& list = fx->eventList();

        deliver(fx, longLiquidated(1, 99999)); // below the threshold
        QCOMPARE(liquidationRows(list), 0);
        deliver(fx, longLiquidated(2, 250000));
        QCOMPARE(liquidationRows(list), 1);
        QCOMPARE(list.row(0).subItems.mid(0, 3),
                 (QStringList{u"Long liquidated"_s, u"$250,000"_s, u"36,285.00"_s}));
        deliver(fx, longLiquidated(3, 300000));
        QCOMPARE(liquidationRows(list), 1);
        QCOMPARE(list.row(0).subItems.value(0), u"Longs liquidated: 2 orders, 550 K USD in 1 s"_s);
        QCOMPARE(list.row(0).subItems.value(1), u"$550,000"_s);
        // Each one shown is a marker of its own; the one below the threshold is not.
        const auto& marks = fx->chartFeed().data().liquidations();
        QCOMPARE(marks.size(), std::size_t(2));
        QCOMPARE(marks.back().usd, 300000.0);
        QCOMPARE(marks.back().side, tw::LiquidatedSide::Long);
        QVERIFY(fx->chartFeed().data().whales().empty());

        // One alert for the cascade, and no whale.
        QCOMPARE(fx.platform.sounds.count(u"liquidation.wav"_s), 1);
        QCOMPARE(fx.platform.notifications.size(), std::size_t(1));
        QVERIFY(fx.platform.notifications.front().text.contains(u"Long liquidated $250,000"));
        QCOMPARE(fx->WhaleIntensitySale, 0);
        QCOMPARE(fx->TotalPurchaseSells, 0u);
        // Forwarding hears of the cascade once, as it started.
        QCOMPARE(forwarded.events.size(), std::size_t(1));
        QCOMPARE(forwarded.events[0].kind, tw::AlertKind::Liquidation);
        QCOMPARE(forwarded.events[0].side, u"Long"_s);
        QCOMPARE(forwarded.events[0].usd, 250000.0);
        // Named even with one market followed: the line is read without the window.
        QCOMPARE(forwarded.events[0].market, u"XBTUSD"_s);
        QCOMPARE(forwarded.events[0].orders, 1u);
        // And once more when it has ended, with its total, orders and span.
        QTRY_COMPARE_WITH_TIMEOUT(forwarded.events.size(), std::size_t(2),
                                  tw::LiquidationRows::CascadeEndMs + 3000);
        const tw::AlertEvent& ended = forwarded.events[1];
        QCOMPARE(ended.kind, tw::AlertKind::Liquidation);
        QCOMPARE(ended.side, u"Long"_s);
        QCOMPARE(ended.usd, 550000.0);
        QCOMPARE(ended.orders, 2u);
        QVERIFY(ended.spanMs >= 0 && ended.spanMs < 1000);
        QCOMPARE(ended.market, u"XBTUSD"_s);
        QVERIFY(tw::forwarding::messageLine(ended).endsWith(
            u"UTC Longs liquidated: 2 orders, $550,000 in 1 s on XBTUSD"_s));
        fx->analytics().setAlertSink(nullptr);
    }
    // The history holds the row as it last read.
    tw::history::HistoryStore history;
    QVERIFY(!history.open(historyPath, tw::history::HistoryStore::Mode::ReadOnly));
    bool found = false;
    for (const auto& row : history.newestBefore(tw::history::HistoryStore::Newest, 50))
        if (row.kind == tw::history::RowKind::Liquidation) {
            QVERIFY(!found);
            found = true;
            QCOMPARE(row.subItems.value(0), u"Longs liquidated: 2 orders, 550 K USD in 1 s"_s);
        }
    QVERIFY(found);
    history.close();
    FormFixture again(options); // the chart's markers come back
    QCOMPARE(again->chartFeed().data().liquidations().size(), std::size_t(2));
    QCOMPARE(again->chartFeed().data().liquidations()[0].usd, 250000.0);
}

// The plain request target stays byte for byte until a market turns them on.
void TestLiquidationWindow::subscriptionOnlyWhenOn() {
    for (const bool on : {false, true}) {
        FormOptions options;
        if (on)
            options.configure = [](tw::AppConfig& config) {
                config.liquidations = {{u"bitmex"_s, u"XBTUSD"_s, 100000}};
            };
        FormFixture fx(options);
        fx->btnConnectClick(nullptr);
        QCOMPARE(fx->TradeCouple,
                 on ? u"wss://127.0.0.1/realtime?subscribe=trade:XBTUSD,liquidation:XBTUSD"_s
                    : u"wss://127.0.0.1/realtime?subscribe=trade:XBTUSD"_s);
    }
}

// A recorded session's liquidations come back through the same path.
void TestLiquidationWindow::replayCarriesThem() {
    QTemporaryDir dir;
    const QString session = dir.filePath(u"session.txt"_s);
    {
        QFile file(session);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1700000000000\t" + longLiquidated(1, 250000) + "\n");
        file.write("1700000000400\t" + longLiquidated(2, 300000) + "\n");
    }
    FormOptions options;
    options.configure = [&](tw::AppConfig& config) {
        config.liquidations = {{u"bitmex"_s, u"XBTUSD"_s, 100000}};
        config.replayFile = session.toStdString();
        config.replaySpeed = 0;
    };
    FormFixture fx(options);
    QTRY_COMPARE(liquidationRows(fx->eventList()), 1);
    const tw::EventListModel& list = fx->eventList();
    for (int i = 0; i < list.count(); ++i)
        if (list.row(i).subItems.value(0).contains(u"liquidated"))
            QTRY_COMPARE(list.row(i).subItems.value(1), u"$550,000"_s);
}

QTEST_MAIN(TestLiquidationWindow)
#include "tst_liquidation_window.moc"
