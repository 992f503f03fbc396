// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinanceAdapter.h"
#include "VenueTableTest.h"

using namespace tw::test;
using tw::TakerSide;

namespace {

// Tests the Binance adapter on recorded frames, on constructed cases and on the address it
// connects to. The recorded rows name lines of a file; the base class sends those through a new
// adapter and the order grouper as one read, then compares message kinds and taker orders. The
// constructed cases come from a file whose name the base class builds from this venue name.
// Markets are chosen in the address alone, so no subscribe message may follow.
constexpr std::string_view Venue = "binance";
const QString Recording = QStringLiteral("binance_usdm_aggTrade_2021-04.jsonl");

// Fills in the venue, so a row gives only symbol, side, usd, price and time; fills defaults to 1
// and size to 0.
const VenueOrders binance{Venue};

} // namespace

class TestBinanceAdapter : public VenueTableTest {
    Q_OBJECT

public:
    TestBinanceAdapter() : VenueTableTest(Venue) {}

private slots:
    // Qt Test finds this by name to feed the base class's recorded(), so it must stay a slot with
    // this name.
    void recorded_data();
    void recordedTotals();
    void requests_data();
    void requests();
};

void TestBinanceAdapter::recorded_data() {
    addRecordedColumns();
    // One entry per frame: a row of five lines needs five of these added together, or the kinds
    // differ.
    const QStringList one{QStringLiteral("Trades")};

    QTest::newRow("1: m false, the taker bought")
        << Recording << 1 << 1 << one
        << Orders{binance("YFIUSDT", TakerSide::Buy, 49.9667, 49966.7, 1618677448084)};
    QTest::newRow("2: m true, the taker sold")
        << Recording << 2 << 2 << one
        << Orders{binance("YFIUSDT", TakerSide::Sell, 49.9645, 49964.5, 1618677448450)};
    QTest::newRow("4-5: one seller at two prices, same T")
        << Recording << 4 << 5 << (one + one)
        << Orders{binance("KSMUSDT", TakerSide::Sell, 1285.7831, 459.204, 1618677448808, 2)};
    // Three frames give 2 + 3 = 5 fills, because one frame can stand for several trades, f and l
    // being its first and last trade ids.
    QTest::newRow("6-8: trades f to l counted; a new T is a new order")
        << Recording << 6 << 8 << (one + one + one)
        << Orders{binance("DENTUSDT", TakerSide::Sell, 99.937418, 0.012341, 1618677448771, 2),
                  binance("DENTUSDT", TakerSide::Buy, 1115.929042, 0.012355, 1618677448915, 3)};
    QTest::newRow("23-27: one seller over five prices")
        << Recording << 23 << 27 << (one + one + one + one + one)
        << Orders{binance("DENTUSDT", TakerSide::Sell, 4597.042069, 0.012347, 1618677451451, 9)};
    // Compared with the row above, the DENTUSDT order gains a tenth fill: 4843.514717 -
    // 4597.042069 = 246.472648, which is 19967 at 0.012344. The order's price moves to that last
    // fill's price.
    QTest::newRow("23-30: another market's frames inside the sweep leave it one order")
        << Recording << 23 << 30 << (one + one + one + one + one + one + one + one)
        << Orders{binance("DENTUSDT", TakerSide::Sell, 4843.514717, 0.012344, 1618677451451, 10),
                  binance("XMRUSDT", TakerSide::Sell, 1414.2046, 352.58, 1618677451458, 5)};
    QTest::newRow("forceOrder: a liquidation is no trade")
        << QStringLiteral("liquidation_doc_examples.jsonl") << 1 << 1
        << QStringList{QStringLiteral("Unknown")} << Orders{};
}

// Snapshots and controls stay 0, and checkTotals() compares the sum of the kinds with the number
// of frames, so a single Unknown or Bad frame fails the test.
void TestBinanceAdapter::recordedTotals() {
    RecordedTotals want;
    want.trades = 111;
    want.orders = 82;
    want.buys = 46;
    want.buyUsd = 19653.873609;
    want.sellUsd = 21538.222653;
    want.fills = 139;
    checkTotals(Venue, Recording, want);
}

void TestBinanceAdapter::requests_data() {
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("one market, lower case")
        << QStringList{"BTCUSDT"} << QByteArray("/market/stream?streams=btcusdt@aggTrade");
    QTest::newRow("two markets") << QStringList{"BTCUSDT", "ETHUSDC"}
                                 << QByteArray(
                                        "/market/stream?streams=btcusdt@aggTrade/ethusdc@aggTrade");
    // The characters &, / and % have a meaning of their own in an address, so the first three
    // names are dropped whole and only ETHUSDT remains.
    QTest::newRow("a symbol that would change the URL is left out")
        << QStringList{"BTCUSDT&x=1", "ETH/../USDT", "BTC%55", "ETHUSDT"}
        << QByteArray("/market/stream?streams=ethusdt@aggTrade");
    // With no market the query is left off too, not sent as an empty streams list.
    QTest::newRow("none") << QStringList{} << QByteArray("/market/stream");
}

void TestBinanceAdapter::requests() {
    QFETCH(QStringList, symbols);
    QFETCH(QByteArray, target);
    tw::venues::BinanceAdapter adapter;
    const std::vector<std::string> names = symbolNames(symbols);
    QCOMPARE(QByteArray::fromStdString(adapter.upgradeTarget(adapter.defaultEndpoint(), names)),
             target);
    QVERIFY(adapter.subscribeMessages(names).empty());
}

QTEST_APPLESS_MAIN(TestBinanceAdapter)
#include "tst_binance_adapter.moc"
