// SPDX-License-Identifier: GPL-3.0-or-later
#include "BybitAdapter.h"
#include "VenueTableTest.h"

using namespace tw::test;
using tw::TakerSide;

namespace {

// Checks BybitAdapter against recorded frames and against the exact subscribe texts it should
// send. Table rows name a file, a span of lines, the kind expected for each message and the orders
// that come out. The totals test then runs over the whole recording, and the requests test
// compares subscriptions, upgrade target and keep-alive settings.
constexpr std::string_view Venue = "bybit";
const QString Recording = QStringLiteral("bybit_v5_linear_publicTrade_2026-08.jsonl");

// Builds an expected order from symbol, side, dollar value, price and time. Rows below add a fill
// count when more than one fill went into the order.
const VenueOrders bybit{Venue};

} // namespace

class TestBybitAdapter : public VenueTableTest {
    Q_OBJECT

public:
    TestBybitAdapter() : VenueTableTest(Venue) {}

private slots:
    void recorded_data();
    void recordedTotals();
    void requests_data();
    void requests();
};

void TestBybitAdapter::recorded_data() {
    addRecordedColumns();
    const QStringList one{QStringLiteral("Trades")};

    // The value is price times quantity: 260.4568 at 65114.2 is 0.004 BTC.
    QTest::newRow("1: S is the taker's side")
        << Recording << 1 << 1 << one
        << Orders{bybit("BTCUSDT", TakerSide::Sell, 260.4568, 65114.2, 1786310819680)};
    QTest::newRow("2: five fills of one match: one buyer")
        << Recording << 2 << 2 << one
        << Orders{bybit("ETHUSDT", TakerSide::Buy, 3210.575, 1922.5, 1786310820346, 5)};
    QTest::newRow("3: one match over two prices")
        << Recording << 3 << 3 << one
        << Orders{bybit("ETHUSDT", TakerSide::Buy, 57.6758, 1922.54, 1786310820510, 2)};
    // Both orders share symbol, side, price and time, yet must stay apart. Merging them would give
    // a single order of 11624.416.
    QTest::newRow("32: two matches in one frame: two orders")
        << Recording << 32 << 32 << one
        << Orders{bybit("SOLUSDT", TakerSide::Sell, 1576.716, 77.29, 1786310839352),
                  bybit("SOLUSDT", TakerSide::Sell, 10047.7, 77.29, 1786310839352, 2)};
    QTest::newRow("subscribe answers of both shapes")
        << QStringLiteral("bybit_v5_subscribe_acks.jsonl") << 1 << 2
        << QStringList{QStringLiteral("Control"), QStringLiteral("Control")} << Orders{};
    QTest::newRow("allLiquidation: a liquidation is no trade")
        << QStringLiteral("liquidation_doc_examples.jsonl") << 2 << 2
        << QStringList{QStringLiteral("Unknown")} << Orders{};
}

// 61 trade messages give 69 orders, so some frames hold more than one. With 12 buys, the other 57
// orders are sells.
void TestBybitAdapter::recordedTotals() {
    RecordedTotals want;
    want.trades = 61;
    want.orders = 69;
    want.buys = 12;
    want.buyUsd = 4082.61476;
    want.sellUsd = 348311.8069;
    want.fills = 148;
    checkTotals(Venue, Recording, want);
}

void TestBybitAdapter::requests_data() {
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::newRow("one market") << QStringList{"BTCUSDT"}
                                << QList<QByteArray>{
                                       R"({"op":"subscribe","args":["publicTrade.BTCUSDT"]})"};
    // The quote inside the first symbol would close the args array and add a second "op". Such a
    // symbol is dropped, not escaped, and the ones after it are still subscribed.
    QTest::newRow("a symbol that would change the JSON is left out")
        << QStringList{R"(BTCUSDT"],"op":"x)", "ETHUSDT"}
        << QList<QByteArray>{R"({"op":"subscribe","args":["publicTrade.ETHUSDT"]})"};
    QStringList eleven;
    // Grows into the full first request: the loop adds topics S0 to S9, and the closing brackets
    // follow in the row itself.
    QByteArray first = R"({"op":"subscribe","args":[)";
    for (int i = 0; i < 11; ++i) {
        eleven << QStringLiteral("S%1USDT").arg(i);
        if (i < 10)
            first +=
                (i ? ",\"" : "\"") + QByteArray("publicTrade.S") + QByteArray::number(i) + "USDT\"";
    }
    // Eleven symbols split into ten and one, so S10USDT stands alone in a second request.
    QTest::newRow("ten topics a request")
        << eleven
        << QList<QByteArray>{first + "]}", R"({"op":"subscribe","args":["publicTrade.S10USDT"]})"};
    // No symbols means no message at all, not a request with empty args.
    QTest::newRow("none") << QStringList{} << QList<QByteArray>{};
}

void TestBybitAdapter::requests() {
    QFETCH(QStringList, symbols);
    QFETCH(QList<QByteArray>, messages);
    tw::venues::BybitAdapter adapter;
    const std::vector<std::string> names = symbolNames(symbols);
    const QList<QByteArray> got = messageTexts(adapter.subscribeMessages(names));
    QCOMPARE(got, messages);
    // The target does not depend on the symbols, since they are subscribed by message. The row
    // without symbols checks this too.
    QCOMPARE(adapter.upgradeTarget(adapter.defaultEndpoint(), names), "/v5/public/linear");
    QCOMPARE(adapter.keepAlive().pingText, R"({"op":"ping"})");
    QCOMPARE(adapter.keepAlive().pingIntervalMs, 20000);
}

QTEST_APPLESS_MAIN(TestBybitAdapter)
#include "tst_bybit_adapter.moc"
