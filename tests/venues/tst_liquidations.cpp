// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmexLiquidations.h"
#include "LiquidationParser.h"
#include "VenueCases.h"

using namespace tw::test;
using tw::LiquidatedSide;
using tw::Liquidation;
using tw::venues::LiquidationRead;

namespace {

// The receive time given to every frame: BitMEX dates its records with it.
constexpr std::int64_t ReceivedMs = 1700000000000;

using Liquidations = std::vector<Liquidation>;

// Turns a reading into text, so that it can be compared with the names in the rows and in the
// synthetic file. The switch has no default, which lets a compiler warn when an enumerator is
// added. A value outside the enum gives an empty text, which matches no expected name.
QString readName(LiquidationRead read) {
    switch (read) {
    case LiquidationRead::Liquidations:
        return QStringLiteral("Liquidations");
    case LiquidationRead::Other:
        return QStringLiteral("Other");
    case LiquidationRead::Bad:
        return QStringLiteral("Bad");
    case LiquidationRead::TradesToo:
        return QStringLiteral("TradesToo");
    }
    return {};
}

// What one parser made of a row's frames. reads has one entry per frame, while liquidations
// gathers the results of all frames, so the two lengths need not agree.
struct ParserRun {
    QStringList reads;
    Liquidations liquidations;
};

// Gives all frames to one parser in their order, so that what an earlier frame left in it can
// count for a later one, as a BitMEX insert does for its delete.
ParserRun runParser(const std::string& venue, const std::vector<std::string>& symbols,
                    const QList<QByteArray>& frames) {
    ParserRun run;
    const auto parser = tw::venues::makeLiquidationParser(venue, symbols);
    // A venue without a parser gives an empty run. A row that expects readings then fails on the
    // comparison instead of crashing on a null pointer.
    if (!parser)
        return run;
    for (const QByteArray& frame : frames)
        run.reads << readName(parser->parse(view(frame), ReceivedMs, run.liquidations));
    return run;
}

// The braces fill the fields by position. usd and price are both doubles, so swapping them would
// still compile.
Liquidation liquidation(std::string venue, std::string symbol, LiquidatedSide side, double usd,
                        double price, std::int64_t timeMs) {
    return {std::move(venue), std::move(symbol), side, usd, price, timeMs};
}

} // namespace

// Lets the table columns and QFETCH carry these types. The macro has to stand outside any
// namespace, and before the first use as a column.
Q_DECLARE_METATYPE(Liquidations)
Q_DECLARE_METATYPE(std::vector<std::string>)

class TestLiquidations : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void bitmexOpenOrders();
    void channels();
};

// The readings must match the frames one for one; the expected liquidations are those of all
// frames together, in order.
void TestLiquidations::parse_data() {
    QTest::addColumn<QString>("venue");
    QTest::addColumn<std::vector<std::string>>("symbols");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<Liquidations>("expected");
    const QStringList one{QStringLiteral("Liquidations")};

    // The venues' documentation examples.
    const QString docs = QStringLiteral("liquidation_doc_examples.jsonl");
    // The amount is quantity x average price: 0.014 x 9910 = 138.74 USD.
    QTest::newRow("docs: binance SELL is a long closed, q x ap")
        << "binance" << std::vector<std::string>{"BTCUSDT"} << recordedLines(docs, 1, 1) << one
        << Liquidations{liquidation("binance", "BTCUSDT", LiquidatedSide::Long, 0.014 * 9910, 9910,
                                    1568014460893)};
    // The same word means the opposite of Binance's: here Sell names the position as a short. The
    // amount is 20000 x 0.04499 = 899.8 USD.
    QTest::newRow("docs: bybit Sell is a short position closed, v x p")
        << "bybit" << std::vector<std::string>{"ROSEUSDT"} << recordedLines(docs, 2, 2) << one
        << Liquidations{liquidation("bybit", "ROSEUSDT", LiquidatedSide::Short, 20000 * 0.04499,
                                    0.04499, 1739502302929)};
    // The reading tells what kind of frame it was, not whether anything came out of it: a
    // liquidation of a symbol that isn't in the list still reads as Liquidations.
    QTest::newRow("docs: okx swap not followed")
        << "okx" << std::vector<std::string>{"BTC-USDT-SWAP"} << recordedLines(docs, 3, 3) << one
        << Liquidations{};
    // The same frame with its symbol in the list. Without a contract value there is no dollar
    // amount, so nothing is handed out rather than a guess.
    QTest::newRow("docs: okx swap of unknown contract value, followed")
        << "okx" << std::vector<std::string>{"CNPY-USDT-SWAP"} << recordedLines(docs, 3, 3) << one
        << Liquidations{};
    // Trades marked as liquidations (re-serialized literals: their shape).
    const QString literals = QStringLiteral("tardis-node_test_literals_RESERIALIZED.jsonl");
    const QStringList too{QStringLiteral("TradesToo")};
    // Liquidations come inside trade frames here, hence TradesToo. The first of the three frames
    // has none and reads as Other.
    QTest::newRow("literals: deribit T and M")
        << "deribit" << std::vector<std::string>{"BTC-PERPETUAL"} << recordedLines(literals, 11, 13)
        << (QStringList{QStringLiteral("Other")} + too + too)
        << Liquidations{liquidation("deribit", "BTC-PERPETUAL", LiquidatedSide::Long, 1120, 4469.5,
                                    1584058044032),
                        liquidation("deribit", "BTC-PERPETUAL", LiquidatedSide::Long, 2500, 4458.5,
                                    1584058067675)};
    QTest::newRow("literals: krakenfutures type liquidation")
        << "krakenfutures" << std::vector<std::string>{"PI_XRPUSD", "PI_ETHUSD"}
        << recordedLines(literals, 15, 17) << (QStringList{QStringLiteral("Other")} + too + too)
        << Liquidations{liquidation("krakenfutures", "PI_ETHUSD", LiquidatedSide::Short, 250, 231.6,
                                    1593620853613)};
    QTest::newRow("docs: a trade parser's frame is no liquidation")
        << "bybit" << std::vector<std::string>{"BTCUSDT"} << recordedLines(docs, 1, 1)
        << QStringList{QStringLiteral("Other")} << Liquidations{};

    // Constructed cases, one per line of the synthetic file.
    tw::json::Document doc;
    const auto file = QStringLiteral(TW_TEST_DATA_DIR "/venues/liquidations_synthetic.jsonl");
    for (const QByteArray& line : readLines(file)) {
        // doc is parsed again for each line, so a row takes strings and lists of its own rather
        // than values of root.
        const tw::json::Value root = doc.parse(view(line));
        // Ends the program: a broken line in the data must not just drop its case.
        if (!root.exists())
            qFatal("unreadable case: %s", line.constData());
        const std::string venue = root.member("venue").asText();
        std::vector<std::string> symbols;
        for (const tw::json::Value symbol : root.member("symbols").elements())
            symbols.push_back(symbol.asText());
        QList<QByteArray> frames;
        for (const tw::json::Value frame : root.member("frames").elements())
            frames << detail::text(frame);
        QStringList reads;
        for (const tw::json::Value read : root.member("reads").elements())
            reads << QString::fromStdString(read.asText());
        Liquidations expected;
        // Any side but "Long" becomes Short, so the spelling in the file matters. The time passes
        // through a double, which holds milliseconds of this size exactly.
        for (const tw::json::Value l : root.member("liquidations").elements())
            expected.push_back(liquidation(
                venue, l.member("symbol").asText(),
                l.member("side").asText() == "Long" ? LiquidatedSide::Long : LiquidatedSide::Short,
                detail::number(l, "usd"), detail::number(l, "price"),
                static_cast<std::int64_t>(detail::number(l, "time"))));
        QTest::newRow(detail::text(root.member("case")).constData())
            << QString::fromStdString(venue) << symbols << frames << reads << expected;
    }
}

void TestLiquidations::parse() {
    QFETCH(QString, venue);
    QFETCH(std::vector<std::string>, symbols);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, reads);
    QFETCH(Liquidations, expected);

    const ParserRun run = runParser(venue.toStdString(), symbols, frames);
    QCOMPARE(run.reads, reads);
    // Checked before the loop, because a failure leaves the slot and so keeps the index below
    // inside both lists.
    QCOMPARE(run.liquidations.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Liquidation& got = run.liquidations[i];
        const Liquidation& want = expected[i];
        QCOMPARE(got.venue, want.venue);
        QCOMPARE(got.symbol, want.symbol);
        // The message is the index of the liquidation that differs.
        QVERIFY2(got.side == want.side, QByteArray::number(qulonglong(i)).constData());
        // QCOMPARE allows doubles a tiny relative difference, so products such as 0.014 x 9910
        // need not match to the last bit.
        QCOMPARE(got.usd, want.usd);
        QCOMPARE(got.price, want.price);
        QCOMPARE(got.timeMs, want.timeMs);
    }
}

// Inserts are kept until their delete, updates change the kept order, and
// the number kept stays bounded when deletes never come.
void TestLiquidations::bitmexOpenOrders() {
    tw::venues::BitmexLiquidations parser;
    Liquidations out;
    // All frames add to the same out, so the sizes checked below are running totals.
    const auto send = [&](const std::string& frame) {
        return parser.parse(frame, ReceivedMs, out);
    };
    send(R"({"table":"liquidation","action":"insert","data":[{"orderID":"x","symbol":"XBTUSD",)"
         R"("side":"Sell","price":40000,"leavesQty":300000}]})");
    // An update names only the order and what changed. The second entry has an order that was
    // never inserted and must not create one, so the count stays at 1.
    send(R"({"table":"liquidation","action":"update","data":[{"orderID":"x","price":39950,)"
         R"("leavesQty":100000},{"orderID":"unknown","leavesQty":5}]})");
    QCOMPARE(parser.openOrders(), std::size_t(1));
    // openOrder gives null for an order that isn't kept. The pointer is used only before the next
    // frame, which deletes the order.
    const Liquidation* kept = parser.openOrder("x");
    QVERIFY(kept);
    QCOMPARE(kept->usd, 100000.0);
    QCOMPARE(kept->price, 39950.0);
    // The insert was handed out at once; the update changed the kept order but added nothing here.
    QCOMPARE(out.size(), std::size_t(1));
    QCOMPARE(out[0].usd, 300000.0); // the row shows what was forced out

    send(R"({"table":"liquidation","action":"delete","data":[{"orderID":"x","symbol":"XBTUSD"}]})");
    QCOMPARE(parser.openOrders(), std::size_t(0));

    // Ten more than the parser keeps, so the bound has to take effect.
    const std::size_t many = tw::venues::BitmexLiquidations::MaxOpenOrders + 10;
    // Appended, not "literal" + string: GCC 12 at -O3 warns falsely on the latter.
    const auto orderId = [](std::size_t i) { return std::string("o").append(std::to_string(i)); };
    for (std::size_t i = 0; i < many; ++i)
        send(std::string(R"({"table":"liquidation","action":"insert","data":[{"orderID":")")
                 .append(orderId(i))
                 .append(R"(","symbol":"XBTUSD","side":"Buy","price":40000,"leavesQty":1}]})"));
    QCOMPARE(parser.openOrders(), tw::venues::BitmexLiquidations::MaxOpenOrders);
    // The oldest order makes room and the newest stays.
    QVERIFY(!parser.openOrder("o0"));
    QVERIFY(parser.openOrder(orderId(many - 1)));
    // One from the first insert and one from each insert of the loop: dropping a kept order does
    // not take back what was handed out, and the delete added nothing.
    QCOMPARE(out.size(), many + 1);
}

// The name given to channel decides the result, not the list given to the parser: BitMEX is asked
// for XBTUSD, which isn't in symbols.
void TestLiquidations::channels() {
    const std::vector<std::string> symbols{"BTCUSDT"};
    QCOMPARE(tw::venues::makeLiquidationParser("bitmex", symbols)->channel("XBTUSD"),
             std::string("liquidation:XBTUSD"));
    // Binance's channel has the symbol in lower case.
    QCOMPARE(tw::venues::makeLiquidationParser("binance", symbols)->channel("BTCUSDT"),
             std::string("btcusdt@forceOrder"));
    QCOMPARE(tw::venues::makeLiquidationParser("bybit", symbols)->channel("BTCUSDT"),
             std::string("allLiquidation.BTCUSDT"));
    // One channel serves all of OKX's swaps, so the symbol doesn't appear in it and the parser has
    // to pick out the followed ones itself.
    QCOMPARE(tw::venues::makeLiquidationParser("okx", symbols)->channel("BTC-USDT-SWAP"),
             std::string("liquidation-orders"));
    // Deribit and Kraken Futures mark them in their trades.
    QCOMPARE(tw::venues::makeLiquidationParser("deribit", symbols)->channel("BTC-PERPETUAL"),
             std::string("trades.BTC-PERPETUAL.100ms"));
    QCOMPARE(tw::venues::makeLiquidationParser("krakenfutures", symbols)->channel("PF_XBTUSD"),
             std::string("trade"));
    // Coinbase spot has no liquidations.
    QVERIFY(!tw::venues::makeLiquidationParser("coinbase", symbols));
}

QTEST_APPLESS_MAIN(TestLiquidations)
#include "tst_liquidations.moc"
