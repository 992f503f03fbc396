// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentTradeIds.h"

#include <QTest>

using tw::RecentTradeIds;

class TestRecentTradeIds : public QObject {
    Q_OBJECT

private slots:
    void handedOn_data();
    void handedOn();
    void marketsAreApart();
};

// Span is taken from the class, so the rows about the window keep testing its edge if its size
// changes.
void TestRecentTradeIds::handedOn_data() {
    constexpr quint64 Span = RecentTradeIds::Span;
    QTest::addColumn<QList<quint64>>("added"); // in the order handed on
    QTest::addColumn<QList<quint64>>("asked");
    QTest::addColumn<QList<bool>>("expected");

    QTest::newRow("nothing yet") << QList<quint64>{} << QList<quint64>{7} << QList<bool>{false};
    QTest::newRow("in order: a repeat, the next")
        << QList<quint64>{10, 11, 12} << QList<quint64>{11, 12, 13}
        << QList<bool>{true, true, false};
    // X+2 came first: X+1 is a hole, not a repeat.
    QTest::newRow("a late one") << QList<quint64>{10, 12} << QList<quint64>{11, 12}
                                << QList<bool>{false, true};
    QTest::newRow("the late one once handed on")
        << QList<quint64>{10, 12, 11} << QList<quint64>{11, 12, 13}
        << QList<bool>{true, true, false};
    // What went before the first one seen was never ours to hand on.
    QTest::newRow("before the first")
        << QList<quint64>{100} << QList<quint64>{99, 1} << QList<bool>{true, true};
    // Missing ids inside the window stay open: 15 and 19 may still arrive and would then be new.
    QTest::newRow("a gap (trades lost on a reconnect)")
        << QList<quint64>{10, 20} << QList<quint64>{10, 15, 19, 20}
        << QList<bool>{true, false, false, true};
    // The newest id is Span + 1, so 3 lies Span - 2 behind it and is still known as a hole.
    QTest::newRow("the window's edge") << QList<quint64>{1, 2, Span + 1} << QList<quint64>{1, 2, 3}
                                       << QList<bool>{true, true, false};
    // Too far behind to tell: taken as handed on, so nothing counts twice.
    QTest::newRow("beyond the window")
        << QList<quint64>{1, Span + 10} << QList<quint64>{5, 9} << QList<bool>{true, true};
    // The jump skips more than a whole window. Marks left from the old one must not make 3 * Span
    // - 1 look handed on.
    QTest::newRow("a jump past the window")
        << QList<quint64>{1, 3 * Span} << QList<quint64>{3 * Span - 1, 3 * Span}
        << QList<bool>{false, true};
}

// Each row starts with an empty record and asks only after all its ids are added, so the answers
// reflect the final window.
void TestRecentTradeIds::handedOn() {
    QFETCH(QList<quint64>, added);
    QFETCH(QList<quint64>, asked);
    QFETCH(QList<bool>, expected);
    RecentTradeIds ids;
    for (const quint64 id : added)
        ids.add("BTCUSDT", id);
    QList<bool> answers;
    for (const quint64 id : asked)
        answers << ids.handedOn("BTCUSDT", id);
    QCOMPARE(answers, expected);
}

// The ids are chosen to expose a shared record: with 500 added first, ETHUSDT's 8 would count as
// older than the first and answer true. XRPUSDT has no record, so 7 is new there although ETHUSDT
// had it.
void TestRecentTradeIds::marketsAreApart() {
    RecentTradeIds ids;
    ids.add("BTCUSDT", 500);
    ids.add("ETHUSDT", 7);
    ids.add("ETHUSDT", 9);
    QVERIFY(ids.handedOn("BTCUSDT", 500));
    QVERIFY(!ids.handedOn("BTCUSDT", 501));
    QVERIFY(!ids.handedOn("ETHUSDT", 8));
    QVERIFY(!ids.handedOn("XRPUSDT", 7));
}

QTEST_GUILESS_MAIN(TestRecentTradeIds)
#include "tst_recent_trade_ids.moc"
