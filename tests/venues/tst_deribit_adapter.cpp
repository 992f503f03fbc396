// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeribitAdapter.h"
#include "VenueTableTest.h"

using namespace tw::test;
using tw::TakerSide;

namespace {

// Checks DeribitAdapter in three areas: frames turned into orders, instrument names turned into
// contract rules that value an amount in dollars, and the messages the adapter sends. Names are
// tested both against the venue's own instrument list and against a table of accepted and refused
// forms. The last test follows the heartbeat exchange, where the reply depends on the message
// parsed just before.
constexpr std::string_view Venue = "deribit";
// Recorded frames of the older raw channels: the same trade shape.
const QString Parser = QStringLiteral("crypto-msg-parser_new_venues_trade_messages.jsonl");
// Re-serialized literals: for their shape only.
const QString Literals = QStringLiteral("tardis-node_test_literals_RESERIALIZED.jsonl");

// Rows here may end with two more numbers, the fill count and then the count of contracts.
const VenueOrders deribit{Venue};

} // namespace

class TestDeribitAdapter : public VenueTableTest {
    Q_OBJECT

public:
    TestDeribitAdapter() : VenueTableTest(Venue) {}

private slots:
    void recorded_data();
    void contractsMatchTheInstrumentList();
    void contracts_data();
    void contracts();
    void requests();
    void testRequestIsAnswered();
};

void TestDeribitAdapter::recorded_data() {
    addRecordedColumns();
    const QStringList one{QStringLiteral("Trades")};
    const QStringList control{QStringLiteral("Control")};

    QTest::newRow("subscribe answer lists the channels")
        << QStringLiteral("deribit_v2_subscribe_ack_2021-07.jsonl") << 1 << 1 << control
        << Orders{};
    QTest::newRow("docs: set_heartbeat answer")
        << QStringLiteral("deribit_doc_examples.jsonl") << 1 << 1 << control << Orders{};
    // On this inverse future the amount is already in dollars: 6000 at 10 USD a contract makes 600
    // contracts, and the price plays no part.
    QTest::newRow("1: dated future, amount in USD, 10 USD a contract")
        << Parser << 1 << 1 << one
        << Orders{deribit("BTC-26MAR21", TakerSide::Buy, 6000, 56273.5, 1616321287195, 1, 600)};
    // The two trades are joined into one order of 5640 USD, which is 564 contracts.
    QTest::newRow("2: one taker, same timestamp, consecutive trade_seq")
        << Parser << 2 << 2 << one
        << Orders{deribit("BTC-PERPETUAL", TakerSide::Buy, 5640, 56168, 1616321478553, 2, 564)};
    // An option trade is well-formed but gives no order, so its kind is Unknown and not Trades.
    QTest::newRow("3: options are not followed")
        << Parser << 3 << 3 << QStringList{QStringLiteral("Unknown")} << Orders{};
    QTest::newRow("literal 11: a sell taker over two trades")
        << Literals << 11 << 11 << one
        << Orders{deribit("BTC-PERPETUAL", TakerSide::Sell, 2050, 9598.5, 1567296022565, 2, 205)};
    // The two lists are joined into one kind for each of the two lines.
    QTest::newRow("literals 12-13: liquidations are trades too")
        << Literals << 12 << 13 << (one + one)
        << Orders{deribit("BTC-PERPETUAL", TakerSide::Sell, 1120, 4469.5, 1584058044032, 1, 112),
                  deribit("BTC-PERPETUAL", TakerSide::Buy, 2500, 4458.5, 1584058067675, 1, 250)};
}

// Every instrument of the venue's own list is valued with its contract_size
// and quote: inverse ones (quote USD) in USD, USDC ones in the base coin.
void TestDeribitAdapter::contractsMatchTheInstrumentList() {
    QByteArray text;
    QVERIFY(readVenueFile(QStringLiteral("deribit_instruments_subset_2021-07_2022-05.json"), text));
    tw::json::Document doc;
    const tw::json::Value list = doc.parse(view(text));
    QVERIFY(list.exists());
    int checked = 0;
    for (const tw::json::Value instrument : list.elements()) {
        tw::json::TextBuffer buffer;
        // Copied into a string at once, because the next line hands the same buffer to memberText
        // again.
        const std::string name(instrument.memberText("instrument_name", buffer));
        const std::string quote(instrument.memberText("quote_currency", buffer));
        const double size = detail::number(instrument, "contract_size");
        const auto contract = tw::venues::deribitContract(name);
        // Must come before the contract is dereferenced. The message names the instrument, which
        // the loop would otherwise hide.
        QVERIFY2(contract, name.c_str());
        QCOMPARE(contract->inverse, quote == "USD");
        // A fixed dollar size has a meaning only for inverse contracts; the others are valued by
        // amount times price.
        if (contract->inverse)
            QCOMPARE(contract->contractUsd, size);
        ++checked;
    }
    // An empty or changed list would run through the loop without a failure, so the number of
    // instruments is pinned.
    QCOMPARE(checked, 4);
}

// Columns are name, amount, price and expected dollars, where -1 marks a name that gives no
// contract. Inverse rows ignore the price: 5000 at 9 stays 5000. Base coin rows multiply: 10 at
// 150 gives 1500.
void TestDeribitAdapter::contracts_data() {
    addContractColumns();
    QTest::newRow("BTC-PERPETUAL: USD") << QByteArray("BTC-PERPETUAL") << 5000.0 << 9.0 << 5000.0;
    QTest::newRow("ETH-5JAN24: USD") << QByteArray("ETH-5JAN24") << 70.0 << 3000.0 << 70.0;
    QTest::newRow("SOL_USDC-PERPETUAL: base coin")
        << QByteArray("SOL_USDC-PERPETUAL") << 10.0 << 150.0 << 1500.0;
    QTest::newRow("BTC_USDT dated: base coin")
        << QByteArray("BTC_USDT-27MAR26") << 0.5 << 90000.0 << 45000.0;
    // The name has the right form, but the dollar size of this coin's inverse contract is not
    // known, so it is refused and not guessed.
    QTest::newRow("inverse of unknown contract")
        << QByteArray("SOL-PERPETUAL") << 1.0 << 1.0 << -1.0;
    QTest::newRow("option") << QByteArray("BTC-27MAR26-100000-C") << 1.0 << 1.0 << -1.0;
    QTest::newRow("future spread") << QByteArray("BTC-FS-27MAR26_PERP") << 1.0 << 1.0 << -1.0;
    QTest::newRow("spot") << QByteArray("BTC_USDC") << 1.0 << 1.0 << -1.0;
    QTest::newRow("quote not in dollars") << QByteArray("BTC_EUR-PERPETUAL") << 1.0 << 1.0 << -1.0;
    QTest::newRow("empty base") << QByteArray("_USDC-PERPETUAL") << 1.0 << 1.0 << -1.0;
    // The month must be in capitals; the same coin with 26MAR21 is accepted in the recorded rows.
    QTest::newRow("bad expiry") << QByteArray("BTC-27mar26") << 1.0 << 1.0 << -1.0;
}

// Hands over both steps, the lookup of a contract by name and the valuation of an amount with it,
// so each row tests them together.
void TestDeribitAdapter::contracts() {
    checkContractRow(tw::venues::deribitContract, tw::venues::deribitUsd);
}

void TestDeribitAdapter::requests() {
    tw::venues::DeribitAdapter adapter;
    // The middle name would end the channel list early, so it is dropped from the request.
    const std::vector<std::string> names{"BTC-PERPETUAL", R"(X"]})", "ETH_USDC-PERPETUAL"};
    const std::vector<std::string> messages = adapter.subscribeMessages(names);
    // One request lists all channels and a second turns on heartbeats. Their ids are 1 and 2,
    // which leaves 3 for the test reply.
    QCOMPARE(messages.size(), std::size_t(2));
    QCOMPARE(messages[0], R"({"jsonrpc":"2.0","id":1,"method":"public/subscribe","params":)"
                          R"({"channels":["trades.BTC-PERPETUAL.100ms",)"
                          R"("trades.ETH_USDC-PERPETUAL.100ms"]}})");
    QCOMPARE(
        messages[1],
        R"({"jsonrpc":"2.0","id":2,"method":"public/set_heartbeat","params":{"interval":30}})");
    QCOMPARE(adapter.upgradeTarget(adapter.defaultEndpoint(), names), "/ws/api/v2");
    QVERIFY(adapter.subscribeMessages({}).empty());
    // The venue asks; we send nothing unasked.
    QCOMPARE(adapter.keepAlive().pingIntervalMs, 0);
    // The limit has to be longer than the gap between two heartbeats, or a quiet market would look
    // like a dead connection.
    QVERIFY(adapter.keepAlive().silenceLimitMs > 1000 * tw::venues::DeribitAdapter::HeartbeatSecs);
}

// Only a test_request is answered, with public/test, and only right after it.
void TestDeribitAdapter::testRequestIsAnswered() {
    // One adapter serves the whole test, because answer() depends on what the last parse left
    // behind.
    tw::venues::DeribitAdapter adapter;
    std::vector<tw::venues::TakerFill> fills;
    QVERIFY(adapter.answer().empty());
    QCOMPARE(adapter.parse(
                 R"({"jsonrpc":"2.0","method":"heartbeat","params":{"type":"heartbeat"}})", fills),
             tw::venues::MessageKind::Control);
    // A plain heartbeat needs no reply, though it shares its method with test_request and differs
    // only in params.type.
    QVERIFY(adapter.answer().empty());
    QCOMPARE(
        adapter.parse(R"({"jsonrpc":"2.0","method":"heartbeat","params":{"type":"test_request"}})",
                      fills),
        tw::venues::MessageKind::Control);
    QCOMPARE(adapter.answer(), R"({"jsonrpc":"2.0","id":3,"method":"public/test","params":{}})");
    // The venue's result for id 3 is the next message, and parsing it must clear the pending
    // reply. Otherwise the adapter would keep on answering.
    QCOMPARE(adapter.parse(R"({"jsonrpc":"2.0","id":3,"result":{"version":"1.2.26"}})", fills),
             tw::venues::MessageKind::Control);
    QVERIFY(adapter.answer().empty());
    // None of the control messages may have added a fill.
    QVERIFY(fills.empty());
}

QTEST_APPLESS_MAIN(TestDeribitAdapter)
#include "tst_deribit_adapter.moc"
