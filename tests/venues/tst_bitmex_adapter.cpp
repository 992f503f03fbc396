// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmexAdapter.h"
#include "VenueList.h"

#include <QFile>
#include <QTest>

using tw::TakerSide;
using tw::venues::MessageKind;

// Checks BitmexAdapter without a network. Rows built in parses_data pair one message, read from a
// recording or wrapped by trades(), with the message kind and order fields expected from it, and
// parses() runs each row on a fresh adapter. The other two tests cover how symbols are put into
// the request target and how an adapter is looked up by its id. The metatype declarations let both
// enums travel through test columns and QFETCH.
Q_DECLARE_METATYPE(MessageKind)
Q_DECLARE_METATYPE(TakerSide)

namespace {

// Line n (from 1) of a recording in tests/data/exchange.
QByteArray recorded(const char* file, int n) {
    // The directory is joined to the path as adjacent string literals, so TW_TEST_DATA_DIR has to
    // be a macro that expands to a quoted string.
    QFile f(QStringLiteral(TW_TEST_DATA_DIR "/exchange/") + QLatin1StringView(file));
    // qFatal ends the whole run, so a missing recording cannot reach a row as an empty message.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing %s", file);
    // Each call reads from the start of the file and counts lines, so rows may ask for them in any
    // order.
    for (int i = 1; !f.atEnd(); ++i) {
        const QByteArray line = f.readLine();
        // readLine keeps the newline, which is not part of the message. The last line of a file
        // may have none, hence the check before one byte is cut.
        if (i == n)
            return line.chopped(line.endsWith('\n') ? 1 : 0);
    }
    // Reached when n is past the end of the file, and also when n is below 1, since counting
    // starts at 1. qFatal does not return, so no value is needed here.
    qFatal("%s has no line %d", file, n);
}

// The rows are pasted in as they are, so the caller supplies the commas between objects. An empty
// argument gives an empty data array.
QByteArray trades(const QByteArray& rows) {
    return R"({"table":"trade","action":"insert","data":[)" + rows + "]}";
}

} // namespace

// Qt Test runs the private slots as tests, except that parses_data is called first to supply the
// rows for parses.
class TestBitmexAdapter : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void subscriptionIsTheRequestTarget();
    void isInTheVenueList();
};

// Every row must stream its values in the order of these columns and with exactly their types.
// That is why sizes and times are wrapped in qint64 and whole dollar amounts are written as 900.0.
void TestBitmexAdapter::parses_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<int>("orders"); // 0 or 1: a message is one taker order
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<TakerSide>("side");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<double>("usd");
    QTest::addColumn<double>("price");
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<int>("fills");

    const auto T = MessageKind::Trades;
    const auto Buy = TakerSide::Buy;
    const auto Sell = TakerSide::Sell;
    // Recorded frames.
    QTest::newRow("XBTUSD one trade")
        << recorded("trade_messages.jsonl", 18) << T << 1 << QByteArray("XBTUSD") << Sell
        << qint64(900) << 900.0 << 56927.0 << qint64(1615514404608) << 1;
    // Two trades give one order: the sizes add up to 1000, and the price is that of the last
    // trade.
    QTest::newRow("XBTUSD two trades, last price")
        << recorded("trade_messages.jsonl", 145) << T << 1 << QByteArray("XBTUSD") << Buy
        << qint64(1000) << 1000.0 << 32180.5 << qint64(1626993371685) << 2;
    QTest::newRow("XBTUSD eight trades")
        << recorded("trade_messages.jsonl", 149) << T << 1 << QByteArray("XBTUSD") << Buy
        << qint64(33400) << 33400.0 << 32187.0 << qint64(1626993393432) << 8;
    // For this symbol the value is not the contract count: 100000 contracts at 2.43e-06 are worth
    // 0.243. The XBT rows expect usd to equal size.
    QTest::newRow("other symbol: foreign notional")
        << recorded("trade_messages.jsonl", 6) << T << 1 << QByteArray("TRXM21") << Sell
        << qint64(100000) << 0.243 << 2.43e-06 << qint64(1618677567801) << 1;
    // The rule that usd equals size holds for a dated XBT contract too, not just for XBTUSD.
    QTest::newRow("XBT future: three trades")
        << recorded("trade_messages.jsonl", 130) << T << 1 << QByteArray("XBTM21") << Sell
        << qint64(36497) << 36497.0 << 63705.5 << qint64(1617648185486) << 3;
    // With orders at 0, parses() stops after the kind and the count, so the values that follow
    // only fill the columns.
    QTest::newRow("settlement without side is unreadable")
        << recorded("trade_messages.jsonl", 21) << MessageKind::Bad << 0 << QByteArray() << Buy
        << qint64(0) << 0.0 << 0.0 << qint64(0) << 0;
    QTest::newRow("welcome") << recorded("other_messages.jsonl", 1) << MessageKind::Control << 0
                             << QByteArray() << Buy << qint64(0) << 0.0 << 0.0 << qint64(0) << 0;
    QTest::newRow("subscribe answer")
        << recorded("other_messages.jsonl", 2) << MessageKind::Control << 0 << QByteArray() << Buy
        << qint64(0) << 0.0 << 0.0 << qint64(0) << 0;
    QTest::newRow("order book") << recorded("other_messages.jsonl", 42) << MessageKind::Unknown << 0
                                << QByteArray() << Buy << qint64(0) << 0.0 << 0.0 << qint64(0) << 0;

    // Synthetic rows: the reader's rules.
    QTest::newRow("synthetic: sizes wrap at 32 bits")
        << trades(
               R"({"side":"Buy","size":2147483647,"price":1},{"side":"Sell","size":1,"price":2})")
        << T << 1 << QByteArray("XBTUSD") << Buy << qint64(-2147483648LL) << -2147483648.0 << 2.0
        << qint64(0) << 2;
    // Only the exact text "Buy" is a buy, so "buy" reads as Sell, and the second trade's side does
    // not matter. The rows carry no symbol, price or time, which gives XBTUSD, 0.0 and 0.
    QTest::newRow("synthetic: side is the first trade's, exact text")
        << trades(R"({"side":"buy","size":5},{"side":"Buy","size":5})") << T << 1
        << QByteArray("XBTUSD") << Sell << qint64(10) << 10.0 << 0.0 << qint64(0) << 2;
    QTest::newRow("synthetic: threshold exactly")
        << trades(R"({"side":"Buy","size":100000})") << T << 1 << QByteArray("XBTUSD") << Buy
        << qint64(100000) << 100000.0 << 0.0 << qint64(0) << 1;
    QTest::newRow("synthetic: empty data")
        << trades("") << T << 0 << QByteArray() << Buy << qint64(0) << 0.0 << 0.0 << qint64(0) << 0;
    // The expected order is the one the plain message would give, so bytes ahead of the JSON must
    // not make it unreadable.
    QTest::newRow("synthetic: frame bytes ahead of the message")
        << QByteArray("\x81\x7E\x01\x2C") + trades(R"({"side":"Sell","size":7,"price":9})") << T
        << 1 << QByteArray("XBTUSD") << Sell << qint64(7) << 7.0 << 9.0 << qint64(0) << 1;
    QTest::newRow("synthetic: unknown fields ignored")
        << trades(R"({"side":"Buy","size":3,"x":{"y":[1]},"price":4,"symbol":"XBTUSD"})") << T << 1
        << QByteArray("XBTUSD") << Buy << qint64(3) << 3.0 << 4.0 << qint64(0) << 1;
    // The table name is compared with case. The message is well-formed JSON of another table, so
    // it is Unknown and not Bad.
    QTest::newRow("synthetic: Trade is not trade")
        << QByteArray(R"({"table":"Trade","data":[{"side":"Buy","size":1}]})")
        << MessageKind::Unknown << 0 << QByteArray() << Buy << qint64(0) << 0.0 << 0.0 << qint64(0)
        << 0;
    // One unreadable trade spoils the whole message: the first trade, with size 3, must not come
    // out as an order.
    QTest::newRow("synthetic: trade without size")
        << trades(R"({"side":"Buy","size":3},{"side":"Buy"})") << MessageKind::Bad << 0
        << QByteArray() << Buy << qint64(0) << 0.0 << 0.0 << qint64(0) << 0;
    QTest::newRow("synthetic: not json")
        << QByteArray("garbage]}") << MessageKind::Bad << 0 << QByteArray() << Buy << qint64(0)
        << 0.0 << 0.0 << qint64(0) << 0;
}

void TestBitmexAdapter::parses() {
    // QFETCH finds a column by the variable's name and checks its type, so a column renamed in
    // parses_data must be renamed here as well.
    QFETCH(QByteArray, message);
    QFETCH(MessageKind, kind);
    QFETCH(int, orders);
    QFETCH(QByteArray, symbol);
    QFETCH(TakerSide, side);
    QFETCH(qint64, size);
    QFETCH(double, usd);
    QFETCH(double, price);
    QFETCH(qint64, timeMs);
    QFETCH(int, fills);

    tw::venues::BitmexAdapter adapter;
    // The vector starts with one element, so a parse that cleared it would leave 1 instead of 2
    // for a row with an order.
    std::vector<tw::venues::TakerFill> out(1); // kept: parse appends
    QCOMPARE(adapter.parse({message.constData(), static_cast<std::size_t>(message.size())}, out),
             kind);
    QCOMPARE(int(out.size()), 1 + orders);
    // Without an order, out.back() would be the element put in above, not a result of parse.
    if (!orders)
        return;
    const tw::venues::TakerFill& fill = out.back();
    QCOMPARE(fill.groupKey, 0u); // a message is an order of its own
    const tw::TakerOrder& order = fill.order;
    QCOMPARE(QByteArray::fromStdString(order.venue), QByteArray("bitmex"));
    QCOMPARE(QByteArray::fromStdString(order.symbol), symbol);
    QCOMPARE(order.side, side);
    QCOMPARE(qint64(order.size), size);
    // QCOMPARE compares doubles with a relative tolerance, so 0.243 need not match to the last
    // bit. An expected 0.0 still needs an exact zero.
    QCOMPARE(order.usd, usd);
    QCOMPARE(order.price, price);
    QCOMPARE(qint64(order.timeMs), timeMs);
    QCOMPARE(int(order.fills), fills);
}

// The symbols travel in the query of the upgrade request, each with its own "trade:" prefix and
// joined by commas. Nothing is therefore left to send once the connection is open.
void TestBitmexAdapter::subscriptionIsTheRequestTarget() {
    const tw::venues::BitmexAdapter adapter;
    const tw::venues::Endpoint endpoint = adapter.defaultEndpoint();
    QCOMPARE(QByteArray::fromStdString(endpoint.host), QByteArray("ws.bitmex.com"));
    const std::vector<std::string> one{"XBTUSD"};
    QCOMPARE(QByteArray::fromStdString(adapter.upgradeTarget(endpoint, one)),
             QByteArray("wss://ws.bitmex.com/realtime?subscribe=trade:XBTUSD"));
    const std::vector<std::string> two{"XBTUSD", "ETHUSD"};
    QCOMPARE(QByteArray::fromStdString(adapter.upgradeTarget(endpoint, two)),
             QByteArray("wss://ws.bitmex.com/realtime?subscribe=trade:XBTUSD,trade:ETHUSD"));
    QVERIFY(adapter.subscribeMessages(one).empty());
}

void TestBitmexAdapter::isInTheVenueList() {
    // The lookup uses the lower-case id, the same text that orders carry as their venue, while
    // name() gives the spelling for display. An id that is not in the list gives a null result,
    // not some default adapter.
    const auto adapter = tw::venues::makeAdapter("bitmex");
    QVERIFY(adapter);
    QCOMPARE(adapter->name(), std::string_view("BitMEX"));
    QVERIFY(!tw::venues::makeAdapter("kraken"));
}

// This main creates no application object, so the tests here cannot count on an event loop. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestBitmexAdapter)
#include "tst_bitmex_adapter.moc"
