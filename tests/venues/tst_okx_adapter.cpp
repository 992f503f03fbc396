// SPDX-License-Identifier: GPL-3.0-or-later
#include "OkxAdapter.h"
#include "OkxContracts.h"
#include "VenueTableTest.h"

using namespace tw::test;
using tw::TakerSide;
using tw::venues::OkxContract;

namespace {

// Runs recorded OKX frames through the table test, first in small ranges with their orders written
// out and then as totals over the recording. The instrument list and the constructed names check
// how a contract's size becomes dollars: coins x price for linear contracts and spot, a fixed
// dollar value for inverse ones. The last slot checks the subscribe message and the keep-alive of
// a bare adapter.
constexpr std::string_view Venue = "okx";
const QString Recording = QStringLiteral("okx_v5_trades_2022-05.jsonl");

// Holds the venue, so a row gives only symbol, side, dollars, price, time, number of fills and
// number of contracts. That last number is 0 for spot.
const VenueOrders okx{Venue};

} // namespace

class TestOkxAdapter : public VenueTableTest {
    Q_OBJECT

public:
    TestOkxAdapter() : VenueTableTest(Venue) {}

private slots:
    void recorded_data();
    void recordedTotals();
    void contractsMatchTheInstrumentList();
    void contracts_data();
    void contracts();
    void requests();
};

void TestOkxAdapter::recorded_data() {
    addRecordedColumns();
    const QStringList one{QStringLiteral("Trades")};

    QTest::newRow("1-6: subscribe answers")
        << Recording << 1 << 6 << QStringList(6, QStringLiteral("Control")) << Orders{};
    QTest::newRow("7: inverse futures, 100 USD a contract")
        << Recording << 7 << 7 << one
        << Orders{okx("BTC-USD-220527", TakerSide::Buy, 100, 30218.8, 1652459199958, 1, 1)};
    // 100 contracts x 10 USD = 1000 USD, whatever the price.
    QTest::newRow("8: UNI-USD-SWAP, 10 USD a contract; side is the taker's")
        << Recording << 8 << 8 << one
        << Orders{okx("UNI-USD-SWAP", TakerSide::Sell, 1000, 5.123, 1652459215150, 1, 100)};
    // 0.0002 BTC x 30236 = 6.0472 USD.
    QTest::newRow("9: spot counts the base coin")
        << Recording << 9 << 9 << one
        << Orders{okx("BTC-USDT", TakerSide::Buy, 6.0472, 30236, 1652459224818, 1, 0)};
    // Each frame is still read as Trades, but the three fills fold into a single order with a fill
    // count of 3.
    QTest::newRow("10-12: same ts and side: one order")
        << Recording << 10 << 12 << (one + one + one)
        << Orders{okx("BTC-USDT", TakerSide::Buy, 243.17649097, 30243.5, 1652459226050, 3, 0)};
    // The liquidation parser reads this same line as Liquidations; the trade adapter must make no
    // order of it.
    QTest::newRow("liquidation-orders: a liquidation is no trade")
        << QStringLiteral("liquidation_doc_examples.jsonl") << 3 << 3
        << QStringList{QStringLiteral("Unknown")} << Orders{};
}

// The 42 fills fold into 28 orders, 15 of them buys. That the orders' fills add up to 42 again
// shows that folding loses none.
void TestOkxAdapter::recordedTotals() {
    RecordedTotals want;
    want.trades = 42;
    want.controls = 6;
    want.orders = 28;
    want.buys = 15;
    want.buyUsd = 1180.935381696;
    want.sellUsd = 1380.575644629;
    want.fills = 42;
    checkTotals(Venue, Recording, want);
}

// Every instrument of the venue's own list is valued with its ctVal and ctType.
void TestOkxAdapter::contractsMatchTheInstrumentList() {
    QByteArray text;
    QVERIFY(readVenueFile(QStringLiteral("okx_v5_instruments_subset_2022-05.json"), text));
    tw::json::Document doc;
    const tw::json::Value list = doc.parse(view(text));
    QVERIFY(list.exists());
    int checked = 0;
    for (const tw::json::Value instrument : list.elements()) {
        tw::json::TextBuffer buffer;
        // Both texts are copied into strings at once, as the same buffer serves the next calls.
        const std::string id(instrument.memberText("instId", buffer));
        const std::string type(instrument.memberText("ctType", buffer));
        // The list gives ctVal as text. An empty one becomes 0, which does no harm for spot, where
        // the value isn't used.
        const double value =
            QByteArray::fromStdString(std::string(instrument.memberText("ctVal", buffer)))
                .toDouble();
        const auto contract = tw::venues::okxContract(id);
        // Must hold before the lookup result is dereferenced below.
        QVERIFY2(contract, id.c_str());
        if (type.empty()) { // spot
            QVERIFY(!contract->isContract);
            // A value of 1 leaves size x price as it is.
            QCOMPARE(contract->value, 1.0);
        } else {
            QVERIFY(contract->isContract);
            QCOMPARE(contract->value, value);
            // Compares two truths, so it fails both for an inverse contract that doesn't count
            // dollars and for a linear one that does.
            QVERIFY2((contract->counts == OkxContract::Counts::Usd) == (type == "inverse"),
                     id.c_str());
        }
        ++checked;
    }
    // Keeps an empty list from passing unchecked.
    QCOMPARE(checked, 5);
}

void TestOkxAdapter::contracts_data() {
    addContractColumns();
    // 1000 contracts x 0.01 BTC x 100000 = 1000000 USD.
    QTest::newRow("BTC-USDT-SWAP: 0.01 BTC")
        << QByteArray("BTC-USDT-SWAP") << 1000.0 << 100000.0 << 1000000.0;
    // 5000 x 100 USD = 500000 USD; the odd price would show if it were used.
    QTest::newRow("BTC-USD-SWAP: 100 USD, price aside")
        << QByteArray("BTC-USD-SWAP") << 5000.0 << 123456.0 << 500000.0;
    QTest::newRow("ETH-USDT-SWAP: 0.1 ETH")
        << QByteArray("ETH-USDT-SWAP") << 10.0 << 3000.0 << 3000.0;
    QTest::newRow("ETH-USD-SWAP: 10 USD") << QByteArray("ETH-USD-SWAP") << 7.0 << 3000.0 << 70.0;
    // The date takes the place of SWAP and the contract value stays: 10 x 0.01 x 90000 = 9000 USD.
    QTest::newRow("dated linear futures as the swap")
        << QByteArray("BTC-USDT-260327") << 10.0 << 90000.0 << 9000.0;
    QTest::newRow("spot with USDC") << QByteArray("BTC-USDC") << 0.5 << 90000.0 << 45000.0;
    // A well-formed name isn't enough: without a known contract value the result is -1, not a
    // guess of one coin.
    QTest::newRow("unknown contract value") << QByteArray("SOL-USDT-SWAP") << 1.0 << 1.0 << -1.0;
    QTest::newRow("quote not in dollars") << QByteArray("BTC-EUR") << 1.0 << 1.0 << -1.0;
    // Begins like a dated BTC-USD future, so the further parts of the name must not be ignored.
    QTest::newRow("options") << QByteArray("BTC-USD-260327-90000-C") << 1.0 << 1.0 << -1.0;
    QTest::newRow("no dash") << QByteArray("BTCUSDT") << 1.0 << 1.0 << -1.0;
    QTest::newRow("empty base") << QByteArray("-USDT-SWAP") << 1.0 << 1.0 << -1.0;
}

void TestOkxAdapter::contracts() {
    checkContractRow(tw::venues::okxContract, tw::venues::okxUsd);
}

void TestOkxAdapter::requests() {
    tw::venues::OkxAdapter adapter;
    // The name in the middle would break the JSON and is left out, with no empty entry or doubled
    // comma in its place.
    const std::vector<std::string> names{"BTC-USDT-SWAP", R"(X"}]})", "BTC-USD-SWAP"};
    const std::vector<std::string> messages = adapter.subscribeMessages(names);
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0],
             R"({"op":"subscribe","args":[{"channel":"trades","instId":"BTC-USDT-SWAP"},)"
             R"({"channel":"trades","instId":"BTC-USD-SWAP"}]})");
    QCOMPARE(adapter.upgradeTarget(adapter.defaultEndpoint(), names), "/ws/v5/public");
    // Nothing to follow means no message, not one with empty args.
    QVERIFY(adapter.subscribeMessages({}).empty());
    // The keep-alive is a text message here, unlike Kraken Futures, where pingText is empty.
    QCOMPARE(adapter.keepAlive().pingText, "ping");
    QVERIFY(adapter.keepAlive().pingIntervalMs < 30000);
}

QTEST_APPLESS_MAIN(TestOkxAdapter)
#include "tst_okx_adapter.moc"
