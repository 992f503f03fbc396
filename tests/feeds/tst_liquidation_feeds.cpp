// SPDX-License-Identifier: GPL-3.0-or-later
// Each venue's liquidations end to end: its feed against a loopback TLS
// WebSocket server subscribes to the liquidation channel beside the trades,
// and a forced order reaches the liquidation pipeline as a row of its own,
// folding into the cascade, and never the taker orders.

#include "LiquidationPipeline.h"
#include "TestCertificates.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "VenueList.h"
#include "VenueTestServer.h"

#include <QTest>

using namespace tw::test;

namespace {

// In milliseconds, and reached only when a condition fails to come true.
constexpr int LongWait = 30000;

// Stands in for the trade pipeline and keeps a copy of each order. Answering true for every market
// means that nothing is held back on the sink's account, so `received` shows what the feed handed
// on, small orders included.
struct Orders final : tw::venues::TakerOrderSink {
    std::vector<tw::TakerOrder> received;
    void takerOrder(const tw::TakerOrder& order) override { received.push_back(order); }
    bool showsPriceOf(std::string_view, std::string_view) const override { return true; }
    bool countsOrdersOf(std::string_view, std::string_view) const override { return true; }
    bool severalMarkets() const override { return false; }
};

// Counts new rows and growth of a row apart, which is how the tests tell one folding cascade from
// two rows. `last` is a copy, so it can be read after the callback has returned; `market` is taken
// only when a row starts.
struct Rows final : tw::LiquidationView {
    int started = 0;
    int grew = 0;
    tw::LiquidationCascade last;
    QString market;
    void liquidationRowStarted(const tw::LiquidationCascade& c, const QString& m) override {
        ++started;
        last = c;
        market = m;
    }
    void liquidationRowGrew(const tw::LiquidationCascade& c, const QString&) override {
        ++grew;
        last = c;
    }
};

// A forced order closing a long, worth `usd`, in the venue's own shape.
QString longLiquidated(const QString& venue, double usd) {
    // A round price keeps the sizes exact: 100000 dollars are 2 BTC for Binance and Bybit, and 2 /
    // 0.01 = 200 contracts for OKX.
    const double price = 50000;
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    // Static, so each BitMEX order of the run gets an orderID of its own (o1, o2, ...) and a
    // second one is not an update of the first.
    static int order = 0;
    // An XBTUSD contract is worth one dollar, so the quantity is the dollar amount itself, written
    // without decimals.
    if (venue == QLatin1String("bitmex"))
        return QStringLiteral(
                   R"({"table":"liquidation","action":"insert","data":[{"orderID":"o%1",)"
                   R"("symbol":"XBTUSD","side":"Sell","price":%2,"leavesQty":%3}]})")
            .arg(++order)
            .arg(price)
            .arg(usd, 0, 'f', 0);
    // The price fills both "p" and "ap", so the order is worth the same whichever of the two is
    // read.
    if (venue == QLatin1String("binance"))
        return QStringLiteral(R"({"stream":"btcusdt@forceOrder","data":{"e":"forceOrder","E":%1,)"
                              R"("o":{"s":"BTCUSDT","S":"SELL","q":"%2","p":"%3","ap":"%3",)"
                              R"("X":"FILLED","T":%1}}})")
            .arg(now)
            .arg(usd / price)
            .arg(price);
    // "Buy" is right for a long here: Bybit gives the side of the position that was liquidated,
    // where the other venues give the side of the closing order.
    if (venue == QLatin1String("bybit"))
        return QStringLiteral(R"({"topic":"allLiquidation.BTCUSDT","type":"snapshot","ts":%1,)"
                              R"("data":[{"T":%1,"s":"BTCUSDT","S":"Buy","v":"%2","p":"%3"}]})")
            .arg(now)
            .arg(usd / price)
            .arg(price);
    // OKX BTC-USDT-SWAP: contracts of 0.01 BTC.
    return QStringLiteral(R"({"arg":{"channel":"liquidation-orders","instType":"SWAP"},"data":[)"
                          R"({"details":[{"bkPx":"%3","posSide":"long","side":"sell","sz":"%2",)"
                          R"("ts":"%1"}],"instId":"BTC-USDT-SWAP","instType":"SWAP"}]})")
        .arg(now)
        .arg(usd / price / 0.01)
        .arg(price);
}

// A taker's sell that the venue marks as a liquidation of a long, worth
// `usd`, in the venue's trade feed.
QString tradeMarkedLiquidation(const QString& venue, double usd) {
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    // Shared by both venues and kept between calls: the first trade gets 1010, the next 1020.
    static int seq = 1000;
    seq += 10; // never consecutive: each its own taker
    // Deribit's amount for this instrument is in dollars, so `usd` goes in as it is. "T" marks the
    // taker as the liquidated side, here the seller, hence a long.
    if (venue == QLatin1String("deribit"))
        return QStringLiteral(
                   R"({"jsonrpc":"2.0","method":"subscription","params":{"channel":)"
                   R"("trades.BTC-PERPETUAL.100ms","data":[{"trade_seq":%1,"trade_id":"%1",)"
                   R"("timestamp":%2,"price":50000.0,"instrument_name":"BTC-PERPETUAL",)"
                   R"("direction":"sell","amount":%3,"liquidation":"T"}]}})")
            .arg(seq)
            .arg(now)
            .arg(usd, 0, 'f', 0);
    // Kraken Futures gives the size in coins: 99000 dollars become 1.9800 and 300000 become 6.0000
    // at the fixed price.
    return QStringLiteral(R"({"feed":"trade","product_id":"PF_XBTUSD","uid":"l%1","side":"sell",)"
                          R"("type":"liquidation","seq":%1,"time":%2,"qty":%3,"price":50000})")
        .arg(seq)
        .arg(now)
        .arg(usd / 50000, 0, 'f', 4);
}

} // namespace

class TestLiquidationFeeds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachVenue_data();
    void eachVenue();
    void tradesMarkedAsLiquidations_data();
    void tradesMarkedAsLiquidations();

private:
    TestCertificates certs_;
    std::optional<ServerIdentity> identity_;
};

void TestLiquidationFeeds::initTestCase() {
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    identity_ = certs_.server(QStringLiteral("venue"), QStringLiteral("localhost"),
                              QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY2(identity_, qPrintable(certs_.error()));
}

void TestLiquidationFeeds::eachVenue_data() {
    QTest::addColumn<QString>("venue");
    QTest::addColumn<QString>("channel"); // where the subscription shows
    QTest::newRow("bitmex") << "bitmex"
                            << "liquidation:XBTUSD";
    QTest::newRow("binance") << "binance"
                             << "btcusdt@forceOrder";
    QTest::newRow("bybit") << "bybit"
                           << "allLiquidation.BTCUSDT";
    // Matched as plain text inside a sent message, so the order of the keys and the absence of
    // spaces matter.
    QTest::newRow("okx") << "okx"
                         << R"({"channel":"liquidation-orders","instType":"SWAP"})";
}

void TestLiquidationFeeds::eachVenue() {
    QFETCH(QString, venue);
    QFETCH(QString, channel);
    VenueTestServer server(venue, *identity_);
    auto adapter = tw::venues::makeAdapter(venue.toStdString());
    // Symbol and endpoint are read now because the adapter is moved into the feed below and the
    // local pointer is null from then on.
    const std::string symbol = adapter->defaultSymbol();
    // Only host and port are replaced. The rest of the venue's default endpoint stays, so the feed
    // asks this server for what it would ask the venue for.
    tw::venues::Endpoint endpoint = adapter->defaultEndpoint();
    endpoint.host = "127.0.0.1";
    endpoint.port = server.port();
    Orders orders;
    Rows rows;
    tw::LiquidationPipeline liquidations(
        {{venue.toStdString(), symbol, 100000, tw::marketName(venue.toStdString(), symbol)}}, rows);
    // Declared after the sinks it reports to, so it is destroyed before them.
    tw::VenueFeed feed(std::move(adapter), endpoint, certs_.caFile(), {symbol}, orders);
    // Has to come before start(), since BitMEX and Binance name their channels in the connection
    // request itself.
    feed.followLiquidations(tw::venues::makeLiquidationParser(venue.toStdString(), {&symbol, 1}),
                            {symbol}, liquidations);

    feed.start();
    QTRY_VERIFY_WITH_TIMEOUT(server.subscribed, LongWait);
    // These two subscribe through the request target, which is known once the connection stands.
    // Bybit and OKX subscribe by messages sent afterwards, so those are searched for and waited
    // for.
    const bool inTarget = venue == QLatin1String("bitmex") || venue == QLatin1String("binance");
    if (inTarget) {
        QVERIFY2(server.target.contains(channel), qPrintable(server.target));
    } else {
        const auto subscribedTo = [&] {
            for (const QString& m : server.received)
                if (m.contains(channel))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(subscribedTo(), LongWait);
    }

    // Below the threshold: nothing. At it: a row. Right after: the same row counts.
    server.send(longLiquidated(venue, 99000));
    // Exactly at the threshold, which has to be enough. The smaller order went ahead on the same
    // connection, so a total of 100000 rather than 199000 below shows that it was left out.
    server.send(longLiquidated(venue, 100000));
    QTRY_COMPARE_WITH_TIMEOUT(rows.started, 1, LongWait);
    QCOMPARE(rows.last.side, tw::LiquidatedSide::Long);
    QCOMPARE(rows.last.usd, 100000.0);
    QCOMPARE(rows.market, tw::marketName(venue.toStdString(), symbol));
    // Joins the open row: 100000 + 400000 = 500000 from 2 orders, with no second start.
    server.send(longLiquidated(venue, 400000));
    QTRY_COMPARE_WITH_TIMEOUT(rows.grew, 1, LongWait);
    QCOMPARE(rows.last.orders, 2u);
    QCOMPARE(rows.last.usd, 500000.0);

    // Trades still flow, and no liquidation became a taker order.
    server.sendTrade(tw::TakerSide::Buy, 2000000);
    // The real trade is a Buy while the forced orders close longs by selling, so a liquidation
    // passed on as a taker order would show up as a Sell.
    QTRY_VERIFY_WITH_TIMEOUT(!orders.received.empty(), LongWait);
    for (const tw::TakerOrder& o : orders.received)
        QCOMPARE(o.side, tw::TakerSide::Buy);
    QCOMPARE(rows.started, 1);
    feed.stop();
}

void TestLiquidationFeeds::tradesMarkedAsLiquidations_data() {
    QTest::addColumn<QString>("venue");
    QTest::newRow("deribit") << "deribit";
    QTest::newRow("krakenfutures") << "krakenfutures";
}

// Deribit and Kraken Futures mark liquidations inside their trades: nothing
// more is subscribed, and each such trade is a liquidation row and a
// taker's order both.
void TestLiquidationFeeds::tradesMarkedAsLiquidations() {
    QFETCH(QString, venue);
    VenueTestServer server(venue, *identity_);
    auto adapter = tw::venues::makeAdapter(venue.toStdString());
    const std::string symbol = adapter->defaultSymbol();
    tw::venues::Endpoint endpoint = adapter->defaultEndpoint();
    endpoint.host = "127.0.0.1";
    endpoint.port = server.port();
    // What the adapter subscribes to for trades alone, taken before it is moved away, as the
    // measure for what the server receives.
    const std::vector<std::string> tradesOnly = adapter->subscribeMessages({&symbol, 1});
    Orders orders;
    Rows rows;
    tw::LiquidationPipeline liquidations(
        {{venue.toStdString(), symbol, 100000, tw::marketName(venue.toStdString(), symbol)}}, rows);
    tw::VenueFeed feed(std::move(adapter), endpoint, certs_.caFile(), {symbol}, orders);
    feed.followLiquidations(tw::venues::makeLiquidationParser(venue.toStdString(), {&symbol, 1}),
                            {symbol}, liquidations);
    feed.start();
    QTRY_VERIFY_WITH_TIMEOUT(server.subscribed && feed.status().state == tw::VenueFeed::State::Live,
                             LongWait);
    // The trade subscription alone (Deribit's test answers may follow).
    QTRY_VERIFY_WITH_TIMEOUT(server.received.size() >= qsizetype(tradesOnly.size()), LongWait);
    // Compares the first messages word for word, so a liquidation channel added to one of them
    // would fail. Later messages are not looked at.
    for (std::size_t i = 0; i < tradesOnly.size(); ++i)
        QCOMPARE(server.received[qsizetype(i)].toStdString(), tradesOnly[i]);

    server.send(tradeMarkedLiquidation(venue, 99000)); // below the row's threshold
    // The row starts at 300000, not 399000, because the smaller order does not count towards it.
    // Both still arrive as taker orders, and the gap in their sequence numbers keeps them from
    // being joined into one.
    server.send(tradeMarkedLiquidation(venue, 300000));
    QTRY_COMPARE_WITH_TIMEOUT(rows.started, 1, LongWait);
    QCOMPARE(rows.last.side, tw::LiquidatedSide::Long);
    QCOMPARE(rows.last.usd, 300000.0);
    QTRY_COMPARE_WITH_TIMEOUT(orders.received.size(), std::size_t(2), LongWait);
    QCOMPARE(orders.received[0].side, tw::TakerSide::Sell);
    QCOMPARE(orders.received[0].usd, 99000.0);
    QCOMPARE(orders.received[1].usd, 300000.0);
    // Two readers see each of these messages, the trade adapter and the liquidation parser; the
    // count has to stay at zero with both at work.
    QCOMPARE(feed.unreadable(), std::uint64_t(0));
    feed.stop();
}

QTEST_GUILESS_MAIN(TestLiquidationFeeds)
#include "tst_liquidation_feeds.moc"
