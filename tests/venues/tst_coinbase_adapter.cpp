// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoinbaseAdapter.h"
#include "VenueTableTest.h"

using namespace tw::test;
using tw::TakerSide;

namespace {

// Checks CoinbaseAdapter by replaying recorded frames and comparing the orders, then the sums over
// the full recording, then the texts it sends to subscribe. The rows concentrate on how fills of
// one frame are joined into taker orders and on messages that must give none.
constexpr std::string_view Venue = "coinbase";
const QString Recording = QStringLiteral("coinbase_advtrade_market_trades_2026-08.jsonl");

const VenueOrders coinbase{Venue};

} // namespace

class TestCoinbaseAdapter : public VenueTableTest {
    Q_OBJECT

public:
    TestCoinbaseAdapter() : VenueTableTest(Venue) {}

private slots:
    void recorded_data();
    void recordedTotals();
    void requests();
};

void TestCoinbaseAdapter::recorded_data() {
    addRecordedColumns();
    const QStringList one{QStringLiteral("Trades")};

    // Snapshots have a kind of their own and give no orders; otherwise trades from before the
    // connection would count as new.
    QTest::newRow("1-5: snapshots repeat the past, subscriptions answer")
        << Recording << 1 << 5
        << QStringList{"Snapshot", "Snapshot", "Control", "Control", "Control"} << Orders{};
    QTest::newRow("6: the maker sold, so the taker bought")
        << Recording << 6 << 6 << one
        << Orders{coinbase("BTC-USD", TakerSide::Buy, 673.2000998487, 65083.67, 1786309548167)};
    // Fills in one frame join only if they belong together. These differ in time and side, and the
    // order at ...376 has to come out before the one at ...426.
    QTest::newRow("13: two times in one event: two orders, oldest first")
        << Recording << 13 << 13 << one
        << Orders{coinbase("BTC-USD", TakerSide::Buy, 209.8518805278, 65083.67, 1786309551376),
                  coinbase("BTC-USD", TakerSide::Sell, 65.3088494636, 65083.66, 1786309551426)};
    QTest::newRow("20: two trades of one time: one order")
        << Recording << 20 << 20 << one
        << Orders{coinbase("BTC-USD", TakerSide::Buy, 48.5895155119, 65083.67, 1786309553915, 2)};
    // The four fills add up to one value, while the order's price is that of its last fill,
    // 1919.38.
    QTest::newRow("23: a seller down four prices, priced at the last")
        << Recording << 23 << 23 << one
        << Orders{coinbase("ETH-USD", TakerSide::Sell, 2020.0110665017, 1919.38, 1786309554257, 4)};
    QTest::newRow("28: six fills of one seller")
        << Recording << 28 << 28 << one
        << Orders{
               coinbase("ETH-USD", TakerSide::Sell, 14738.4386701003, 1919.36, 1786309556580, 6)};
}

// The kinds add up to 39 messages: 32 trades, 2 snapshots and 5 controls. The 45 fills join into
// 34 orders, of which 24 are buys and 10 sells.
void TestCoinbaseAdapter::recordedTotals() {
    RecordedTotals want;
    want.trades = 32;
    want.snapshots = 2;
    want.controls = 5;
    want.orders = 34;
    want.buys = 24;
    want.buyUsd = 1998.7464328524;
    want.sellUsd = 19877.1291913666;
    want.fills = 45;
    checkTotals(Venue, Recording, want);
}

void TestCoinbaseAdapter::requests() {
    tw::venues::CoinbaseAdapter adapter;
    // The middle name would close product_ids and put in a channel of its own. It must vanish
    // while its neighbours stay, in their order.
    const std::vector<std::string> names{"BTC-USD", R"(X"],"channel":"user)", "ETH-USDC"};
    const std::vector<std::string> messages = adapter.subscribeMessages(names);
    // One message carries all the products and a second asks for heartbeats, so the count does not
    // grow with the symbols.
    QCOMPARE(messages.size(), std::size_t(2));
    QCOMPARE(
        messages[0],
        R"({"type":"subscribe","product_ids":["BTC-USD","ETH-USDC"],"channel":"market_trades"})");
    QCOMPARE(messages[1], R"({"type":"subscribe","channel":"heartbeats"})");
    // Without symbols even the heartbeat request is left out.
    QVERIFY(adapter.subscribeMessages({}).empty());
    QCOMPARE(adapter.upgradeTarget(adapter.defaultEndpoint(), names), "/");
}

QTEST_APPLESS_MAIN(TestCoinbaseAdapter)
#include "tst_coinbase_adapter.moc"
