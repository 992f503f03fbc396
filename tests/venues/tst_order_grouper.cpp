// SPDX-License-Identifier: GPL-3.0-or-later
#include "OrderGrouper.h"

#include <QTest>
#include <optional>

using tw::TakerOrder;
using tw::TakerSide;
using tw::venues::OrderGrouper;
using tw::venues::TakerFill;

namespace {

// One step: a fill to add, or a flush (no fill).
using Step = std::optional<TakerFill>;

// Builds a fill from plain values. The defaults describe a single fill without a contract count;
// higher numbers stand for a fill that was already folded before it reached the grouper.
TakerFill fill(const char* venue, const char* symbol, TakerSide side, double usd, double price,
               std::int64_t timeMs, std::uint64_t key, std::uint32_t fills = 1,
               std::int64_t size = 0) {
    TakerFill f;
    f.order.venue = venue;
    f.order.symbol = symbol;
    f.order.side = side;
    f.order.usd = usd;
    f.order.price = price;
    f.order.timeMs = timeMs;
    f.order.fills = fills;
    f.order.size = size;
    f.groupKey = key;
    return f;
}

// A Binance BTCUSDT buy. The time is the same unless given, so in most rows it is the key alone
// that parts the orders.
TakerFill buy(double usd, std::uint64_t key, double price = 100, std::int64_t timeMs = 1000) {
    return fill("binance", "BTCUSDT", TakerSide::Buy, usd, price, timeMs, key);
}

const Step Flush = std::nullopt;

} // namespace

Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::vector<TakerOrder>)

class TestOrderGrouper : public QObject {
    Q_OBJECT

private slots:
    void groups_data();
    void groups();
    void oldestWaitingOrder();
    void flushBegunBy_data();
    void flushBegunBy();
    void everyMarketWithoutAList();
};

// Each row lists the steps, how many orders are out after each step, counted from the start, and
// the orders themselves in the order they come out. The middle column pins down when an order is
// handed on, not just that it is.
void TestOrderGrouper::groups_data() {
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<QList<int>>("doneAfter"); // orders out after each step
    QTest::addColumn<std::vector<TakerOrder>>("orders");

    // Borrows fill and takes only its order, so the key of 0 doesn't matter here: a finished order
    // carries no key.
    const auto order = [](double usd, double price, std::int64_t timeMs, std::uint32_t fills,
                          TakerSide side = TakerSide::Buy, const char* symbol = "BTCUSDT",
                          const char* venue = "binance", std::int64_t size = 0) {
        return fill(venue, symbol, side, usd, price, timeMs, 0, fills, size).order;
    };

    // No flush is needed: each fill is out after its own step, and nothing is left pending.
    QTest::newRow("key 0: an order of its own, out at once")
        << std::vector<Step>{buy(5, 0), buy(7, 0)} << QList<int>{1, 2}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1), order(7, 100, 1000, 1)};
    // The dollars add up, 5 + 7 + 1 = 13, while the price is the last fill's 102, not an average.
    QTest::newRow("same key, side and market: one order once flushed")
        << std::vector<Step>{buy(5, 9, 100), buy(7, 9, 101), buy(1, 9, 102), Flush}
        << QList<int>{0, 0, 0, 1} << std::vector<TakerOrder>{order(13, 102, 1000, 3)};
    // The fill with key 10 pushes out the order of key 9 and then waits itself until the flush.
    QTest::newRow("another key completes the pending order")
        << std::vector<Step>{buy(5, 9), buy(7, 10), Flush} << QList<int>{0, 1, 2}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1), order(7, 100, 1000, 1)};
    // The key stays 9, so the side alone has to part the two orders.
    QTest::newRow("another side completes it")
        << std::vector<Step>{buy(5, 9), fill("binance", "BTCUSDT", TakerSide::Sell, 7, 99, 1000, 9),
                             Flush}
        << QList<int>{0, 1, 2}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1), order(7, 99, 1000, 1, TakerSide::Sell)};
    // One pending order per market: another market's fill waits beside it.
    const auto eth = [](double usd, std::uint64_t key, double price = 3) {
        return fill("binance", "ETHUSDT", TakerSide::Buy, usd, price, 1000, key);
    };
    // Both fills have key 9, yet they don't fold: keys are compared only within one market.
    QTest::newRow("another market leaves it pending; a flush hands both on, oldest first")
        << std::vector<Step>{buy(5, 9), eth(7, 9), Flush} << QList<int>{0, 0, 2}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1),
                                   order(7, 3, 1000, 1, TakerSide::Buy, "ETHUSDT")};
    // The three buys with key 9 make 5 + 6 + 1 = 12 USD, handed on when key 10 arrives. At the
    // flush ETHUSDT comes before the new BTCUSDT order, because it began earlier.
    QTest::newRow("a sweep interrupted by another market's frame stays one order")
        << std::vector<Step>{buy(5, 9, 100), buy(6, 9, 101), eth(7, 4), buy(1, 9, 102),
                             eth(2, 4),      buy(3, 10),     Flush}
        << QList<int>{0, 0, 0, 0, 0, 1, 3}
        << std::vector<TakerOrder>{order(12, 102, 1000, 3),
                                   order(9, 3, 1000, 2, TakerSide::Buy, "ETHUSDT"),
                                   order(3, 100, 1000, 1)};
    // ETHUSDT's key 5 hands on only the ETHUSDT order, so the later buy of 2 can still join the 5
    // of key 9. The flush then gives ETHUSDT first, as its second order began before BTCUSDT's.
    QTest::newRow("interleaved markets: each market's next key completes only its own order")
        << std::vector<Step>{buy(5, 9), eth(7, 4), eth(1, 5), buy(2, 9), buy(3, 11), Flush}
        << QList<int>{0, 0, 1, 1, 2, 4}
        << std::vector<TakerOrder>{
               order(7, 3, 1000, 1, TakerSide::Buy, "ETHUSDT"), order(7, 100, 1000, 2),
               order(1, 3, 1000, 1, TakerSide::Buy, "ETHUSDT"), order(3, 100, 1000, 1)};
    // Venue and symbol together make the market: 5 + 1 = 6 for Binance, with the OKX fill kept
    // apart.
    QTest::newRow("another venue's market of the same name is another market")
        << std::vector<Step>{buy(5, 9), fill("okx", "BTCUSDT", TakerSide::Buy, 7, 100, 1000, 9),
                             buy(1, 9), Flush}
        << QList<int>{0, 0, 0, 2}
        << std::vector<TakerOrder>{order(6, 100, 1000, 2),
                                   order(7, 100, 1000, 1, TakerSide::Buy, "BTCUSDT", "okx")};
    // The order that began later is out first here. Only orders of the same market have to keep
    // their sequence.
    QTest::newRow("key 0 of another market passes at once; the pending order still waits")
        << std::vector<Step>{buy(5, 9), eth(7, 0), buy(1, 9), Flush} << QList<int>{0, 1, 1, 2}
        << std::vector<TakerOrder>{order(7, 3, 1000, 1, TakerSide::Buy, "ETHUSDT"),
                                   order(6, 100, 1000, 2)};
    // Its orders count nowhere: it neither hands on nor holds up a followed one.
    const auto sol = [](double usd, std::uint64_t key) {
        return fill("binance", "SOLUSDT", TakerSide::Buy, usd, 1, 1000, key);
    };
    QTest::newRow("a market not followed, with both followed ones waiting, touches nothing")
        << std::vector<Step>{buy(5, 9), eth(7, 4), sol(2, 3), eth(1, 4), Flush}
        << QList<int>{0, 0, 0, 0, 2}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1),
                                   order(8, 3, 1000, 2, TakerSide::Buy, "ETHUSDT")};
    // The two SOLUSDT fills have different keys. If they took part in the grouping, they could
    // part the two halves of 600000, and no order of 1200000 would appear.
    QTest::newRow("a market not followed between two parts of an order: still one order")
        << std::vector<Step>{buy(600000, 9), sol(5, 3), sol(5, 4), buy(600000, 9), Flush}
        << QList<int>{0, 0, 0, 0, 1} << std::vector<TakerOrder>{order(1200000, 100, 1000, 2)};
    // In a followed market key 0 would be out at once; here the count stays at 0.
    QTest::newRow("a market not followed with key 0 is handed on nowhere")
        << std::vector<Step>{buy(5, 9), sol(2, 0), Flush} << QList<int>{0, 0, 1}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1)};
    // A single step hands on two orders. Were the key 0 fill passed on first, the market's orders
    // would come out in the wrong sequence.
    QTest::newRow("key 0 after a pending order: the pending one first")
        << std::vector<Step>{buy(5, 9), buy(7, 0)} << QList<int>{0, 2}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1), order(7, 100, 1000, 1)};
    // The closing flush adds nothing, which shows that neither fill was kept.
    QTest::newRow("key 0 never folds, even after key 0")
        << std::vector<Step>{buy(5, 0), buy(7, 0), Flush} << QList<int>{1, 2, 2}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1), order(7, 100, 1000, 1)};
    QTest::newRow("flush with nothing pending gives nothing")
        << std::vector<Step>{Flush, Flush} << QList<int>{0, 0} << std::vector<TakerOrder>{};
    // Nothing of the key is remembered after a flush, so 5 and 7 stay two orders.
    QTest::newRow("a flush ends the order: the same key starts a new one")
        << std::vector<Step>{buy(5, 9), Flush, buy(7, 9), Flush} << QList<int>{0, 1, 1, 2}
        << std::vector<TakerOrder>{order(5, 100, 1000, 1), order(7, 100, 1000, 1)};
    // A time of 0 means none: the third fill counts in the sum but leaves the 1005 of the second
    // in place.
    QTest::newRow("time: the last fill's, unless it has none")
        << std::vector<Step>{buy(1, 9, 100, 1000), buy(1, 9, 100, 1005), buy(1, 9, 100, 0), Flush}
        << QList<int>{0, 0, 0, 1} << std::vector<TakerOrder>{order(3, 100, 1005, 3)};
    // Each fill brings its own counts: 3 + 2 = 5 fills and 2 + 5 = 7 contracts, not 2 fills.
    QTest::newRow("fills and sizes already folded add up")
        << std::vector<Step>{fill("okx", "BTC-USD-SWAP", TakerSide::Sell, 200, 90000, 7, 7, 3, 2),
                             fill("okx", "BTC-USD-SWAP", TakerSide::Sell, 500, 89990, 7, 7, 2, 5),
                             Flush}
        << QList<int>{0, 0, 1}
        << std::vector<TakerOrder>{
               order(700, 89990, 7, 5, TakerSide::Sell, "BTC-USD-SWAP", "okx", 7)};
}

// Replays a row's steps on a fresh grouper, so no row sees what another left pending.
void TestOrderGrouper::groups() {
    QFETCH(std::vector<Step>, steps);
    QFETCH(QList<int>, doneAfter);
    QFETCH(std::vector<TakerOrder>, orders);
    // The rows' markets but SOLUSDT, which is none of the grouper's business.
    OrderGrouper grouper({"BTCUSDT", "ETHUSDT", "BTC-USD-SWAP"});
    std::vector<TakerOrder> done;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i])
            grouper.add(*steps[i], done);
        else
            grouper.flush(done);
        // done is not emptied between steps, so this is the total so far. A row needs one number
        // for each step.
        QCOMPARE(int(done.size()), doneAfter[qsizetype(i)]);
    }
    // Every row has to end with nothing waiting, through a flush or a fill with key 0.
    QVERIFY(!grouper.pending());
    // Has to come before the loop, which reads orders at the indexes of done.
    QCOMPARE(done.size(), orders.size());
    for (std::size_t i = 0; i < done.size(); ++i) {
        QCOMPARE(done[i].venue, orders[i].venue);
        QCOMPARE(done[i].symbol, orders[i].symbol);
        QVERIFY(done[i].side == orders[i].side);
        QCOMPARE(done[i].usd, orders[i].usd);
        QCOMPARE(done[i].price, orders[i].price);
        QCOMPARE(done[i].timeMs, orders[i].timeMs);
        QCOMPARE(done[i].fills, orders[i].fills);
        QCOMPARE(done[i].size, orders[i].size);
    }
}

// The feed's group timer is armed for the order that has waited longest.
void TestOrderGrouper::oldestWaitingOrder() {
    OrderGrouper grouper({"BTCUSDT", "ETHUSDT"});
    std::vector<TakerOrder> done;
    QCOMPARE(grouper.oldestBeganMs(), std::nullopt);
    // The last argument is the time at which the fill reaches the grouper. It is separate from the
    // fill's own timeMs, which is 1000 here, and it is the one oldestBeganMs gives back.
    grouper.add(buy(5, 9), done, 10);
    grouper.add(fill("binance", "ETHUSDT", TakerSide::Buy, 7, 3, 1000, 4), done, 12);
    grouper.add(buy(1, 9), done, 14); // a later fill of the same order keeps its start
    QCOMPARE(grouper.oldestBeganMs(), std::optional<std::int64_t>(10));
    // The new BTCUSDT order begins at 15, so ETHUSDT's 12 is the smaller of the two.
    grouper.add(buy(1, 10), done, 15); // completes the first: ETHUSDT's is now the oldest
    QCOMPARE(grouper.oldestBeganMs(), std::optional<std::int64_t>(12));
    grouper.flush(done);
    QCOMPARE(grouper.oldestBeganMs(), std::nullopt);
    // One order was completed by key 10 and two by the flush.
    QCOMPARE(done.size(), std::size_t(3));
}

// The group timer hands on what began a window ago: an order that began
// exactly at the cut time is due, one a millisecond later is not.
void TestOrderGrouper::flushBegunBy_data() {
    // Each cut time is tried on the same two orders, begun at 10 and 12, so the rows differ only
    // in how many are due.
    QTest::addColumn<std::int64_t>("cutMs");
    QTest::addColumn<int>("handedOn"); // of the orders begun at 10 and 12

    QTest::newRow("before the first") << std::int64_t(9) << 0;
    QTest::newRow("exactly when the first began") << std::int64_t(10) << 1;
    QTest::newRow("between the two") << std::int64_t(11) << 1;
    QTest::newRow("exactly when the second began") << std::int64_t(12) << 2;
}

void TestOrderGrouper::flushBegunBy() {
    QFETCH(std::int64_t, cutMs);
    QFETCH(int, handedOn);
    OrderGrouper grouper({"BTCUSDT", "ETHUSDT"});
    std::vector<TakerOrder> done;
    grouper.add(buy(5, 9), done, 10);
    grouper.add(fill("binance", "ETHUSDT", TakerSide::Buy, 7, 3, 1000, 4), done, 12);
    // Unlike flush, this leaves younger orders pending, and they can still take further fills.
    grouper.flushBegunBy(cutMs, done);
    QCOMPARE(int(done.size()), handedOn);
    if (handedOn > 0)
        QCOMPARE(done.front().symbol, std::string("BTCUSDT")); // the oldest first
    // With one or none handed on, something still waits; with both out, nothing may.
    QCOMPARE(grouper.pending(), handedOn < 2);
    // The one left over has to keep its own start, as the next timer depends on it.
    if (handedOn == 1)
        QCOMPARE(grouper.oldestBeganMs(), std::optional<std::int64_t>(12));
}

// The table tests' grouper: any number of markets wait side by side.
void TestOrderGrouper::everyMarketWithoutAList() {
    // Built without a list, the grouper follows every market instead of none.
    OrderGrouper grouper;
    std::vector<TakerOrder> done;
    const char* symbols[] = {"A", "B", "C", "D"};
    // All four are begun before any gets its second fill, and all share key 7. If a new market
    // pushed out a waiting one, or fills were matched by key alone, the checks below would fail.
    for (const char* symbol : symbols)
        grouper.add(fill("okx", symbol, TakerSide::Sell, 1, 1, 1, 7), done);
    for (const char* symbol : symbols)
        grouper.add(fill("okx", symbol, TakerSide::Sell, 2, 1, 1, 7), done);
    // Eight fills in and nothing out: all four orders are still waiting.
    QVERIFY(done.empty());
    grouper.flush(done);
    // One order per symbol, each of 1 + 2 = 3 USD.
    QCOMPARE(done.size(), std::size_t(4));
    for (const TakerOrder& order : done)
        QCOMPARE(order.usd, 3.0);
}

QTEST_APPLESS_MAIN(TestOrderGrouper)
#include "tst_order_grouper.moc"
