// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitgetAdapter.h"
#include "VenueTableTest.h"

using namespace tw::test;
using tw::TakerSide;

namespace {

// Tests the Bitget adapter on recordings, documented examples and re-serialized literals, and on
// the requests it sends. As with the other venues, the base class runs the recorded rows and the
// constructed cases, while this class supplies the rows, the totals and the request checks. Here
// the path is the same for any markets tested, and the markets go into JSON subscribe messages,
// split when there are more than fifty.
constexpr std::string_view Venue = "bitget";
const QString Recording = QStringLiteral("bitget_v1_mix_trade_2022-04.jsonl");
const QString Docs = QStringLiteral("bitget_doc_examples.jsonl");
const QString Literals = QStringLiteral("bitget_v2_v3_RESERIALIZED.jsonl");

const VenueOrders bitget{Venue};

} // namespace

class TestBitgetAdapter : public VenueTableTest {
    Q_OBJECT

public:
    TestBitgetAdapter() : VenueTableTest(Venue) {}

private slots:
    void recorded_data();
    void recordedTotals();
    void requests_data();
    void requests();
};

void TestBitgetAdapter::recorded_data() {
    addRecordedColumns();
    const QString control = QStringLiteral("Control");
    const QString unknown = QStringLiteral("Unknown");
    // The retired v1 stream: its rows are arrays, its pushes the same.
    QTest::newRow("v1 1-5: answers, two snapshots of 50 past trades, a sale")
        << Recording << 1 << 5
        << QStringList{control, control, QStringLiteral("Snapshot"), QStringLiteral("Snapshot"),
                       QStringLiteral("Trades")}
        << Orders{bitget("UNIUSDT", TakerSide::Sell, 9.977, 9.977, 1649290078916)};
    // Only the second line gives fills: 30322.5 * 1.117 + 30322.0 * 1.566 = 33870.2325 + 47484.252
    // = 81354.4845 usd. The order's price is that of one fill, 30322.0, not an average.
    QTest::newRow("v1 2022-05: coin-margined is not followed; two fills of one ts: one buyer")
        << QStringLiteral("bitget_v1_mix_trade_2022-05.jsonl") << 1 << 2
        << QStringList{unknown, QStringLiteral("Trades")}
        << Orders{bitget("BTCUSDT", TakerSide::Buy, 30322.5 * 1.117 + 30322.0 * 1.566, 30322.0,
                         1653882567817, 2)};
    // The snapshot is recognised but yields no order, since its trades are past ones.
    QTest::newRow("documented v2 answer and snapshot; v3 liquidations are not read here")
        << Docs << 1 << 4 << QStringList{control, QStringLiteral("Snapshot"), control, unknown}
        << Orders{};
    // The pong is bare text, not JSON, and must still count as Control.
    QTest::newRow("documented pong") << QStringLiteral("bitget_text_keepalive_doc_examples.txt")
                                     << 1 << 1 << QStringList{control} << Orders{};
    // A vendor's test literals, re-serialized: shapes only.
    QTest::newRow("v2 answers, a coin-margined update, v3 pushes")
        << Literals << 1 << 6 << QStringList{control, control, unknown, unknown, unknown, unknown}
        << Orders{};
}

// Orders and fills are both 25, so no two fills of this recording may be joined; 13 buys leave 12
// sales. The kinds must add up to 25 + 2 + 2 = 29 frames.
void TestBitgetAdapter::recordedTotals() {
    RecordedTotals want;
    want.trades = 25;
    want.snapshots = 2;
    want.controls = 2;
    want.orders = 25;
    want.buys = 13;
    want.buyUsd = 587.3151;
    want.sellUsd = 624.8237;
    want.fills = 25;
    checkTotals(Venue, Recording, want);
}

void TestBitgetAdapter::requests_data() {
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QList<QByteArray>>("messages");
    // The symbol's ending picks the instType: USDT gives USDT-FUTURES and PERP gives USDC-FUTURES.
    // Both markets share one request, and the text is compared byte for byte, so the order of keys
    // matters.
    QTest::newRow("USDT-M and USDC-M")
        << QStringList{"BTCUSDT", "BTCPERP"}
        << QList<QByteArray>{
               R"({"op":"subscribe","args":[{"instType":"USDT-FUTURES","channel":"trade","instId":"BTCUSDT"},{"instType":"USDC-FUTURES","channel":"trade","instId":"BTCPERP"}]})"};
    // The quote and brackets in the first name would close the args list early, so that name is
    // dropped whole.
    QTest::newRow("a symbol that would change the JSON is left out")
        << QStringList{R"(BTCUSDT"}],"op":"x)", "ETHUSDT"}
        << QList<QByteArray>{
               R"({"op":"subscribe","args":[{"instType":"USDT-FUTURES","channel":"trade","instId":"ETHUSDT"}]})"};
    // Names run from S0USDT to S50USDT, one more than a request may hold.
    QStringList many;
    for (int i = 0; i < 51; ++i)
        many << QStringLiteral("S%1USDT").arg(i);
    // The expected list is empty because requests() checks a row this long by its split and not by
    // its text.
    QTest::newRow("fifty markets a request") << many << QList<QByteArray>{};
    QTest::newRow("none") << QStringList{} << QList<QByteArray>{};
}

void TestBitgetAdapter::requests() {
    QFETCH(QStringList, symbols);
    QFETCH(QList<QByteArray>, messages);
    tw::venues::BitgetAdapter adapter;
    const std::vector<std::string> names = symbolNames(symbols);
    const QList<QByteArray> got = messageTexts(adapter.subscribeMessages(names));
    if (names.size() > 50) {
        // Bitget takes at most 4096 bytes a request.
        QCOMPARE(got.size(), 2);
        // Fifty of these short names take about 3270 bytes. The fixed text is 57 bytes a market,
        // so names of up to 23 characters still fit fifty to a request.
        QVERIFY(got[0].size() <= 4096);
        QCOMPARE(got[0].count("\"instId\""), 50);
        // The fifty-first market must open a second request and not be lost.
        QVERIFY(got[1].contains(R"("instId":"S50USDT")"));
    } else {
        QCOMPARE(got, messages);
    }
    // These settings do not depend on the markets, so the same values are expected for all rows,
    // even the one without symbols.
    QCOMPARE(adapter.upgradeTarget(adapter.defaultEndpoint(), names), "/v2/ws/public");
    QCOMPARE(adapter.defaultEndpoint().host, "ws.bitget.com");
    QCOMPARE(adapter.keepAlive().pingText, "ping");
    QCOMPARE(adapter.keepAlive().pingIntervalMs, 30000);
    QCOMPARE(adapter.groupWindowMs(), 100);
}

QTEST_APPLESS_MAIN(TestBitgetAdapter)
#include "tst_bitget_adapter.moc"
