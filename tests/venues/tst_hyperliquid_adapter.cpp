// SPDX-License-Identifier: GPL-3.0-or-later
#include "HyperliquidAdapter.h"
#include "VenueTableTest.h"

using namespace tw::test;
using tw::TakerSide;

namespace {

// Checks HyperliquidAdapter, above all how it names the taker of a public trade. UserFill
// describes a match from its owner's side, publicFrame rewrites it as the public stream would show
// it, and takerRule compares the address the adapter picks with the one the fill implies. Recorded
// rows cover joining fills into orders and ignoring other streams, and the last test covers
// requests and settings.
constexpr std::string_view Venue = "hyperliquid";
const QString Trades = QStringLiteral("hyperliquid_trades_2024-10_RESERIALIZED.jsonl");
const QString Docs = QStringLiteral("hyperliquid_doc_examples.jsonl");
const QString UserFillFile =
    QStringLiteral("hyperliquid_userEvents_liquidation_fill_2026-06.jsonl");

const VenueOrders hyperliquid{Venue};

// One fill as the per-address stream reports it to its owner.
struct UserFill {
    QByteArray owner;       // whose stream it is
    QByteArray counterpart; // the other side of the match
    bool ownerBought = false;
    bool crossed = false; // the owner took liquidity
};

// The same match as the public trades stream shows it: the aggressor's side
// and [buyer, seller].
QByteArray publicFrame(const UserFill& f) {
    // If the owner crossed, the taker traded in the owner's direction, otherwise in the opposite
    // one. An owner who sold while resting therefore means that the taker bought.
    const bool takerBought = f.crossed ? f.ownerBought : !f.ownerBought;
    // Who bought and who sold does not depend on who crossed, so these two look only at
    // ownerBought.
    const QByteArray buyer = f.ownerBought ? f.owner : f.counterpart;
    const QByteArray seller = f.ownerBought ? f.counterpart : f.owner;
    // Price, size, time and ids are fixed, since the rule under test needs only the side and the
    // order of the two users. The addresses are pasted in unescaped.
    return R"({"channel":"trades","data":[{"coin":"BTC","side":")" +
           QByteArray(takerBought ? "B" : "A") +
           R"(","px":"66653.0","sz":"0.001","time":1781528065899,"hash":"0xe29f","tid":745210434703679,"users":[")" +
           buyer + R"(",")" + seller + R"("]}]})";
}

} // namespace

Q_DECLARE_METATYPE(UserFill)

class TestHyperliquidAdapter : public VenueTableTest {
    Q_OBJECT

public:
    TestHyperliquidAdapter() : VenueTableTest(Venue) {}

private slots:
    void recorded_data();
    void takerRule_data();
    void takerRule();
    void requests();
};

void TestHyperliquidAdapter::recorded_data() {
    addRecordedColumns();
    const QStringList one{QStringLiteral("Trades")};
    // Shape checks: a vendor's test literals, re-serialized, without "users".
    QTest::newRow("1: A, the taker sold")
        << Trades << 1 << 1 << one
        << Orders{hyperliquid("FXS", TakerSide::Sell, 1.9008 * 10.5, 1.9008, 1730160015113)};
    // The dollar value is the sum of price times size over the three fills, written out so that
    // the parts can be seen.
    QTest::newRow("3: three fills of one hash and time: one buyer")
        << Trades << 3 << 3 << one
        << Orders{hyperliquid("BTC", TakerSide::Buy,
                              69997.0 * 0.38111 + 69997.0 * 0.33458 + 69997.0 * 0.83613, 69997.0,
                              1730160006192, 3)};
    // Fills join within a push but not across pushes: the first two are both FXS sells and stay
    // two orders. Orders keep the order of the lines, even though the third has an earlier time
    // than the second.
    QTest::newRow("1-4: four pushes, four orders")
        << Trades << 1 << 4 << QStringList{one + one + one + one}
        << Orders{hyperliquid("FXS", TakerSide::Sell, 1.9008 * 10.5, 1.9008, 1730160015113),
                  hyperliquid("FXS", TakerSide::Sell, 1.9014 * 9.1, 1.9014, 1730160059558),
                  hyperliquid("BTC", TakerSide::Buy,
                              69997.0 * 0.38111 + 69997.0 * 0.33458 + 69997.0 * 0.83613, 69997.0,
                              1730160006192, 3),
                  hyperliquid("BTC", TakerSide::Buy, 69998.0 * 0.00714, 69998.0, 1730160007572)};
    QTest::newRow("documented subscribe answer and pong")
        << Docs << 1 << 2 << QStringList{QStringLiteral("Control"), QStringLiteral("Control")}
        << Orders{};
    // The file holds a fill of the per-address stream, which must not be counted as a trade.
    QTest::newRow("a per-address stream is not followed")
        << UserFillFile << 1 << 1 << QStringList{QStringLiteral("Unknown")} << Orders{};
}

// The public trades name [buyer, seller] and the aggressor's side; the
// per-address fills say whether their owner crossed the book (took). The
// taker read from the public trade is the one the fills name.
void TestHyperliquidAdapter::takerRule_data() {
    QTest::addColumn<UserFill>("fill");
    QTest::addColumn<QByteArray>("taker");
    const QByteArray owner = "0x9b54a1c0ffee00000000000000000000000f7e38";
    const QByteArray other = "0x1111222233334444555566667777888899990000";

    // The recorded fill: its owner sold ("A") resting on the book
    // ("crossed":false) to a market liquidation, which can only have taken.
    const QList<QByteArray> lines = recordedLines(UserFillFile, 1, 1);
    tw::json::Document doc;
    const tw::json::Value root = doc.parse(view(lines.front()));
    // Holds the last fill of the recorded message once the loop is done.
    tw::json::Value recorded;
    for (const tw::json::Value fill : root.member("data").member("fills").elements())
        recorded = fill;
    tw::json::TextBuffer buffer;
    // These three checks guard what the first row takes for granted: the owner sold, was resting,
    // and met a market liquidation. A changed recording fails here and not with a puzzling taker.
    QCOMPARE(recorded.memberText("side", buffer), "A");
    // Asks for an explicit false, so a fill without the field does not pass for a resting one.
    QCOMPARE(recorded.member("crossed").kind(), tw::json::Kind::False);
    QCOMPARE(recorded.member("liquidation").memberText("method", buffer), "market");
    const std::string_view user =
        recorded.member("liquidation").memberText("liquidatedUser", buffer);
    // Copied out of the view, so the address no longer depends on the reader's buffer.
    const QByteArray liquidated(user.data(), qsizetype(user.size()));
    QTest::newRow("recorded: a resting seller, a market liquidation bought: the liquidated took")
        << UserFill{owner, liquidated, false, false} << liquidated;

    QTest::newRow("crossed buyer: the owner took") << UserFill{owner, other, true, true} << owner;
    // With this row and its neighbours, all four pairs of direction and crossing are covered, and
    // the taker is the owner exactly when crossed is true. Here the frame has side A and users
    // [other, owner], so the adapter has to pick the second, the seller.
    QTest::newRow("crossed seller: the owner took") << UserFill{owner, other, false, true} << owner;
    QTest::newRow("resting buyer: the other took") << UserFill{owner, other, true, false} << other;
    QTest::newRow("resting seller: the other took")
        << UserFill{owner, other, false, false} << other;
}

void TestHyperliquidAdapter::takerRule() {
    QFETCH(UserFill, fill);
    QFETCH(QByteArray, taker);
    tw::venues::HyperliquidAdapter adapter;
    std::vector<tw::venues::TakerFill> fills;
    // Kept in a variable because view() refers to its bytes, which must last through the parse.
    const QByteArray frame = publicFrame(fill);
    QCOMPARE(adapter.parse(view(frame), fills), tw::venues::MessageKind::Trades);
    // Has to hold before front() is used below.
    QCOMPARE(fills.size(), 1u);
    const std::string_view got = fills.front().order.taker.text();
    QCOMPARE(QByteArray(got.data(), qsizetype(got.size())), taker);
    // The taker's own side is the public trade's.
    const bool takerBought = fill.crossed ? fill.ownerBought : !fill.ownerBought;
    QCOMPARE(fills.front().order.side, takerBought ? TakerSide::Buy : TakerSide::Sell);
}

void TestHyperliquidAdapter::requests() {
    tw::venues::HyperliquidAdapter adapter;
    // The middle symbol would close the subscription object and add a key, so it is left out. The
    // mixed case of kPEPE must survive.
    const std::vector<std::string> symbols{"BTC", R"(ETH"}},"x":{")", "kPEPE"};
    const QList<QByteArray> got = messageTexts(adapter.subscribeMessages(symbols));
    // Each coin gets a request of its own. The extra parentheses around the expected list keep the
    // macro from splitting it at its commas.
    QCOMPARE(got,
             (QList<QByteArray>{
                 R"({"method":"subscribe","subscription":{"type":"trades","coin":"BTC"}})",
                 R"({"method":"subscribe","subscription":{"type":"trades","coin":"kPEPE"}})"}));
    QCOMPARE(adapter.upgradeTarget(adapter.defaultEndpoint(), symbols), "/ws");
    QCOMPARE(adapter.defaultEndpoint().host, "api.hyperliquid.xyz");
    QCOMPARE(adapter.defaultSymbol(), "BTC");
    QCOMPARE(adapter.keepAlive().pingText, R"({"method":"ping"})");
    QCOMPARE(adapter.keepAlive().pingIntervalMs, 30000);
    // No time window for joining fills, in line with the recorded pushes that stay separate
    // orders.
    QCOMPARE(adapter.groupWindowMs(), 0);
}

QTEST_APPLESS_MAIN(TestHyperliquidAdapter)
#include "tst_hyperliquid_adapter.moc"
