// SPDX-License-Identifier: GPL-3.0-or-later
#include "KrakenFuturesAdapter.h"
#include "VenueTableTest.h"

using namespace tw::test;
using tw::TakerSide;

namespace {

// Feeds recorded Kraken Futures frames through the table test and compares what each frame is read
// as and which taker orders result. The contract lookup and the dollar valuation are then checked
// apart from the frames, first against the venue's instrument list and then with constructed
// names. The last slot checks the requests and the keep-alive settings of a bare adapter. The
// expected orders use the same rule as the valuation: an inverse contract is one USD, so the
// dollars equal the contract count.
constexpr std::string_view Venue = "krakenfutures";
// Inverse products only (PI_, FI_): the trade feed has the same shape for PF_.
const QString Recording = QStringLiteral("kraken_futures_v1_trade_2021-07.jsonl");
const QString Parser = QStringLiteral("crypto-msg-parser_new_venues_trade_messages.jsonl");
// Re-serialized literals: for their shape only.
const QString Literals = QStringLiteral("tardis-node_test_literals_RESERIALIZED.jsonl");

// Puts in the venue and a fill count of 1, so each expected order here is a single fill.
tw::TakerOrder kraken(std::string_view symbol, TakerSide side, double usd, double price,
                      std::int64_t timeMs, std::int64_t contracts) {
    return order(Venue, symbol, side, usd, price, timeMs, 1, contracts);
}

} // namespace

class TestKrakenFuturesAdapter : public VenueTableTest {
    Q_OBJECT

public:
    TestKrakenFuturesAdapter() : VenueTableTest(Venue) {}

private slots:
    void recorded_data();
    void contractsMatchTheInstrumentList();
    void contracts_data();
    void contracts();
    void requests();
};

void TestKrakenFuturesAdapter::recorded_data() {
    addRecordedColumns();
    const QStringList one{QStringLiteral("Trades")};
    const QStringList snapshot{QStringLiteral("Snapshot")};
    const QStringList unknown{QStringLiteral("Unknown")};

    QTest::newRow("1-11: info and subscribe answers")
        << Recording << 1 << 11 << QStringList(11, QStringLiteral("Control")) << Orders{};
    QTest::newRow("12-21: ten snapshots of 100 past trades, hours old: nothing")
        << Recording << 12 << 21 << QStringList(10, QStringLiteral("Snapshot")) << Orders{};
    // The plus joins the two lists into one reading per line. A contract that can't be valued is
    // reported as Unknown and gives no order.
    QTest::newRow("22-23: LTC and BCH contracts not known here")
        << Recording << 22 << 23 << (unknown + unknown) << Orders{};
    // 40 contracts of one USD are 40 USD; the price 2005.2 is carried along but does not enter the
    // amount.
    QTest::newRow("24: PI_ETHUSD counts contracts of one USD")
        << Recording << 24 << 24 << one
        << Orders{kraken("PI_ETHUSD", TakerSide::Buy, 40, 2005.2, 1626994936490, 40)};
    // Snapshots and deltas alternate, and only the two deltas give orders. Past trades in a
    // snapshot must not count as new ones.
    QTest::newRow("parser 4-7: snapshots and a delta each")
        << Parser << 4 << 7 << (snapshot + one + snapshot + one)
        << Orders{kraken("PI_XBTUSD", TakerSide::Sell, 386, 39054.5, 1646472684700, 386),
                  kraken("FI_XBTUSD_220624", TakerSide::Buy, 15742, 39456.5, 1646478498512, 15742)};
    // Heartbeat and error are both read as Control, like the subscribe answer.
    QTest::newRow("docs: subscribed, PF snapshot, heartbeat, error")
        << QStringLiteral("kraken_futures_doc_examples.jsonl") << 1 << 5
        << (QStringList{QStringLiteral("Control")} + snapshot + QStringList(3, "Control"))
        << Orders{};
    QTest::newRow("literals 14-15: fills, one without uid")
        << Literals << 14 << 15 << (one + one)
        << Orders{kraken("FI_XBTUSD_190426", TakerSide::Buy, 3, 4088.5, 1554076802518, 3),
                  kraken("FI_XBTUSD_190927", TakerSide::Sell, 166, 9680, 1567296042739, 166)};
    QTest::newRow("literals 16-17: liquidations are trades too")
        << Literals << 16 << 17 << (unknown + one)
        << Orders{kraken("PI_ETHUSD", TakerSide::Buy, 250, 231.6, 1593620853613, 250)};
}

// Every product of the venue's own list with contractSize 1 (USD) is
// valued as one USD a contract.
void TestKrakenFuturesAdapter::contractsMatchTheInstrumentList() {
    QByteArray text;
    QVERIFY(readVenueFile(QStringLiteral("kraken_futures_instruments_subset_2021-07.json"), text));
    tw::json::Document doc;
    const tw::json::Value list = doc.parse(view(text));
    QVERIFY(list.exists());
    int checked = 0;
    for (const tw::json::Value instrument : list.elements()) {
        tw::json::TextBuffer buffer;
        // Names are looked up in upper case. The result is a string of its own, so using the
        // buffer again for the type below does not touch it.
        const std::string symbol =
            QByteArray::fromStdString(std::string(instrument.memberText("symbol", buffer)))
                .toUpper()
                .toStdString();
        // These two checks hold the list to what the test assumes: inverse products of one USD a
        // contract. Another kind added to the file fails here first.
        QCOMPARE(instrument.memberText("type", buffer), std::string_view("futures_inverse"));
        QCOMPARE(detail::number(instrument, "contractSize"), 1.0);
        const auto contract = tw::venues::krakenFuturesContract(symbol);
        // The lookup result is tested before inverse is read from it; on failure the symbol is
        // shown.
        QVERIFY2(contract && contract->inverse, symbol.c_str());
        ++checked;
    }
    // Without the count an empty list would pass, as the loop would have checked nothing.
    QCOMPARE(checked, 3);
}

// Each row gives the symbol, the number of contracts, the price and the dollars expected; -1
// stands for a symbol that can't be valued.
void TestKrakenFuturesAdapter::contracts_data() {
    addContractColumns();
    // 2 contracts x 90000 = 180000: a PF_ contract counts the base coin, so the price enters.
    QTest::newRow("PF_XBTUSD: base coin") << QByteArray("PF_XBTUSD") << 2.0 << 90000.0 << 180000.0;
    QTest::newRow("PF_SOLUSD: base coin") << QByteArray("PF_SOLUSD") << 10.0 << 150.0 << 1500.0;
    QTest::newRow("FF_ETHUSD dated: base coin")
        << QByteArray("FF_ETHUSD_260327") << 3.0 << 3000.0 << 9000.0;
    // The price of 9 is far off on purpose: the 5000 USD must not depend on it.
    QTest::newRow("PI_XBTUSD: one USD") << QByteArray("PI_XBTUSD") << 5000.0 << 9.0 << 5000.0;
    QTest::newRow("FI_ETHUSD dated: one USD")
        << QByteArray("FI_ETHUSD_211231") << 70.0 << 3000.0 << 70.0;
    // The form is right and the prefix known, yet no value of one USD is assumed for an inverse
    // contract that isn't known.
    QTest::newRow("inverse of unknown contract") << QByteArray("PI_XRPUSD") << 1.0 << 1.0 << -1.0;
    QTest::newRow("unknown prefix") << QByteArray("PV_XBTXBT") << 1.0 << 1.0 << -1.0;
    QTest::newRow("quote not in dollars") << QByteArray("PF_XBTEUR") << 1.0 << 1.0 << -1.0;
    // Once the prefix and USD are taken away, no base coin is left.
    QTest::newRow("no pair") << QByteArray("PF_USD") << 1.0 << 1.0 << -1.0;
    QTest::newRow("index") << QByteArray("in_xbtusd") << 1.0 << 1.0 << -1.0;
    QTest::newRow("empty") << QByteArray("") << 1.0 << 1.0 << -1.0;
}

void TestKrakenFuturesAdapter::contracts() {
    checkContractRow(tw::venues::krakenFuturesContract, tw::venues::krakenFuturesUsd);
}

void TestKrakenFuturesAdapter::requests() {
    tw::venues::KrakenFuturesAdapter adapter;
    // The middle name holds a quote and brackets that would end the JSON string early. It is left
    // out of the message, not escaped, and its neighbours stay joined by one comma.
    const std::vector<std::string> names{"PF_XBTUSD", R"(X"]})", "PF_ETHUSD"};
    const std::vector<std::string> messages = adapter.subscribeMessages(names);
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0],
             R"({"event":"subscribe","feed":"trade","product_ids":["PF_XBTUSD","PF_ETHUSD"]})");
    // The products are named in the message alone; the target stays the same.
    QCOMPARE(adapter.upgradeTarget(adapter.defaultEndpoint(), names), "/ws/v1");
    // No names give no message at all, rather than one with an empty product list.
    QVERIFY(adapter.subscribeMessages({}).empty());
    // A WebSocket ping well inside the venue's 60 seconds.
    QVERIFY(adapter.keepAlive().pingText.empty());
    QVERIFY(adapter.keepAlive().pingIntervalMs > 0 && adapter.keepAlive().pingIntervalMs <= 30000);
    QVERIFY(adapter.answer().empty());
}

QTEST_APPLESS_MAIN(TestKrakenFuturesAdapter)
#include "tst_krakenfutures_adapter.moc"
