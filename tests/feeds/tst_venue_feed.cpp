// SPDX-License-Identifier: GPL-3.0-or-later
// One venue's feed against a loopback TLS WebSocket server: the upgrade
// request, the subscription, the keep-alive, grouping, a silent server and a
// refusal, with a small made-up venue whose messages read "T <side> <usd> <key>".

#include "FrameBuilder.h"
#include "LoopbackPort.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"
#include "VenueFeed.h"
#include "VenueList.h"

#include <QTest>
#include <charconv>

using namespace tw::test;

namespace {

// An upper limit in milliseconds for a loaded machine. The QTRY macros return as soon as their
// condition holds, so a passing test does not wait this long.
constexpr int LongWait = 30000;

// A venue with the simplest message format that still exercises the feed: it has fills with a
// group key, a control message and text it cannot read.
class TestVenue final : public tw::venues::VenueAdapter {
public:
    // Ping interval in ms, ping text, and silence limit in ms. It is public so that feedTo() can
    // replace it before the feed takes the adapter over.
    tw::venues::KeepAlive keepAlive_{40, "ping", 60000};

    std::string_view id() const override { return "test"; }
    std::string_view name() const override { return "Test"; }
    std::string defaultSymbol() const override { return "BTC"; }
    tw::venues::Endpoint defaultEndpoint() const override { return {"127.0.0.1", 443, "/ws"}; }
    std::string upgradeTarget(const tw::venues::Endpoint& endpoint,
                              std::span<const std::string> symbols) const override {
        // Only the first symbol goes into the target, so the list must not be empty.
        return endpoint.path + "?symbols=" + symbols.front();
    }
    std::vector<std::string>
    subscribeMessages(std::span<const std::string> symbols) const override {
        // Two messages, so that the test can check that both are sent and in which order.
        return {R"({"op":"subscribe","args":[")" + symbols.front() + R"("]})", "second"};
    }
    tw::venues::KeepAlive keepAlive() const override { return keepAlive_; }
    // Short enough that an order left waiting goes on almost at once.
    int groupWindowMs() const override { return 5; }
    // Reads fixed positions: the side is at index 2 and the size starts at 4. Fills are appended
    // to `out`, whose earlier contents stay.
    tw::venues::MessageKind parse(std::string_view message,
                                  std::vector<tw::venues::TakerFill>& out) override {
        // This must come before the shape check, which would class the four characters of "pong"
        // as Bad and have them counted as unreadable.
        if (message == "pong")
            return tw::venues::MessageKind::Control;
        // Seven characters is the shortest valid message, as in "T B 1 0".
        if (message.size() < 7 || message.substr(0, 2) != "T ")
            return tw::venues::MessageKind::Bad;
        tw::venues::TakerFill fill;
        fill.order.venue = "test";
        fill.order.symbol = "BTC";
        fill.order.side = message[2] == 'B' ? tw::TakerSide::Buy : tw::TakerSide::Sell;
        const char* end = message.data() + message.size();
        // Parsing stops at the space after the size, so the key starts one further on. In "T B
        // 50000.5 5" `next` is index 11 and the key is read from index 12.
        auto [next, ec] = std::from_chars(message.data() + 4, end, fill.order.usd);
        std::from_chars(next + 1, end, fill.groupKey);
        out.push_back(fill);
        return tw::venues::MessageKind::Trades;
    }
};

// One fill of a venue's taker order, in the venue's own frame: `key` is its
// trade time (Binance T, OKX ts), shared by the fills of one order.
QByteArray fillFrame(const QByteArray& venue, const QByteArray& symbol, double coins, qint64 key,
                     qint64 tradeId) {
    // Sizes are in coins and both frames carry a price of 100000, so 6 coins make 600000 USD and 1
    // coin makes 100000.
    const QByteArray q = QByteArray::number(coins, 'f', 4);
    const QByteArray t = QByteArray::number(key);
    const QByteArray id = QByteArray::number(tradeId);
    // In Binance's aggTrade "m" says whether the buyer was the maker, so false makes this a taker
    // buy. The first and last trade ids are the same: each frame stands for a single trade.
    if (venue == "binance")
        return R"({"stream":")" + symbol.toLower() + R"(@aggTrade","data":{"e":"aggTrade","E":)" +
               t + R"(,"a":)" + id + R"(,"s":")" + symbol + R"(","p":"100000","q":")" + q +
               R"(","f":)" + id + R"(,"l":)" + id + R"(,"T":)" + t + R"(,"m":false}})";
    return R"({"arg":{"channel":"trades","instId":")" + symbol + R"("},"data":[{"instId":")" +
           symbol + R"(","tradeId":")" + id + R"(","px":"100000","sz":")" + q +
           R"(","side":"buy","ts":")" + t + R"("}]})";
}

// Hands a frame straight to the feed's message handling, with no socket and no event loop. The
// view points into `frame`, so it is good for this call only.
void deliver(tw::VenueFeed& feed, const QByteArray& frame) {
    feed.deliverMessage({frame.constData(), static_cast<std::size_t>(frame.size())});
}

// Accepts every market, so what a test finds in `received` is decided by the feed alone.
struct Orders final : tw::venues::TakerOrderSink {
    std::vector<tw::TakerOrder> received;
    void takerOrder(const tw::TakerOrder& order) override { received.push_back(order); }
    bool showsPriceOf(std::string_view, std::string_view) const override { return true; }
    bool countsOrdersOf(std::string_view, std::string_view) const override { return true; }
    bool severalMarkets() const override { return false; }
};

} // namespace

class TestVenueFeed : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void subscribesAndHandsOnGroupedOrders();
    void waitingOrderGoesOnAfterTheGroupWindow();
    void keepsAliveWithTheVenuesPing();
    void silentFeedIsDeadAndRetried();
    void refusalWaitsAsAsked();
    void closedServerIsRetriedSoon();
    void stopEndsTheRetries();
    void eachVenuesWindow_data();
    void eachVenuesWindow();
    void orderGoesOnOnceAnotherKeyComes_data();
    void orderGoesOnOnceAnotherKeyComes();
    void marketNotFollowedLeavesTheOrderWhole_data();
    void marketNotFollowedLeavesTheOrderWhole();

private:
    // Makes a feed for the test venue on a loopback port. The feed is handed `orders` by
    // reference, so tests declare the orders before the feed and they outlive it.
    std::unique_ptr<tw::VenueFeed> feedTo(quint16 port, Orders& orders,
                                          tw::venues::KeepAlive keepAlive = {40, "ping", 60000}) {
        auto adapter = std::make_unique<TestVenue>();
        // Must be set before the adapter is moved into the feed below; after that `adapter` is
        // null.
        adapter->keepAlive_ = keepAlive;
        return std::make_unique<tw::VenueFeed>(
            std::move(adapter), tw::venues::Endpoint{"127.0.0.1", port, "/ws"}, certs_.caFile(),
            std::vector<std::string>{"BTC"}, orders);
    }

    TestCertificates certs_;
    std::optional<ServerIdentity> good_;
};

// Creates the server certificate the tests share. If this fails, Qt Test runs none of the test
// functions, which is why they can dereference good_ without a check.
void TestVenueFeed::initTestCase() {
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    good_ = certs_.server(QStringLiteral("good"), QStringLiteral("localhost"),
                          QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY2(good_, qPrintable(certs_.error()));
}

void TestVenueFeed::subscribesAndHandsOnGroupedOrders() {
    TlsTestServer server(*good_);
    // Two fills of one taker, one of another, a pong, one unreadable message.
    server.stream = textFrame("T B 60000 5") + textFrame("T B 50000.5 5") + textFrame("T S 10 0") +
                    textFrame("pong") + textFrame("junk");
    Orders orders;
    const auto feed = feedTo(server.port(), orders);
    QCOMPARE(feed->status().state, tw::VenueFeed::State::Idle);
    feed->start();
    // start() changes the state before it returns; no event has been processed since the line
    // above.
    QCOMPARE(feed->status().state, tw::VenueFeed::State::Connecting);
    QTRY_VERIFY_WITH_TIMEOUT(orders.received.size() == 2, LongWait);
    QCOMPARE(feed->status().state, tw::VenueFeed::State::Live);
    // The two fills with key 5 became one order: 60000 + 50000.5 = 110000.5. The sell stayed apart
    // as the second order.
    QCOMPARE(orders.received[0].usd, 110000.5);
    QCOMPARE(orders.received[0].fills, 2u);
    QCOMPARE(orders.received[1].side, tw::TakerSide::Sell);
    // Only "junk" counts as unreadable; the pong was recognised as a control message.
    QCOMPARE(feed->unreadable(), 1u);
    QVERIFY(feed->status().lastMessageMs > 0);

    // A copy, because the second connection below replaces the server's request.
    const QByteArray request = server.request;
    const QByteArray head =
        "GET /ws?symbols=BTC HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: ";
    QVERIFY2(request.startsWith(head), request.constData());
    QVERIFY(request.endsWith("\r\nSec-WebSocket-Version: 13\r\n\r\n"));
    QVERIFY(!request.contains("Origin") && !request.contains("Protocol"));
    // Each recorded frame reads "<opcode>:<payload>", with 1 for text. Pings go out every 40 ms
    // and may already follow, so only the first two frames are compared.
    QTRY_VERIFY_WITH_TIMEOUT(server.clientFrames().size() >= 2, LongWait);
    QCOMPARE(server.clientFrames().mid(0, 2),
             (QList<QByteArray>{R"(1:{"op":"subscribe","args":["BTC"]})", "1:second"}));

    // A new connection gets a key of its own.
    const QByteArray key = request.mid(request.indexOf("Key: ") + 5, 24);
    server.closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
    // Starts the next attempt by hand instead of waiting for the retry timer.
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(server.connections, 2, LongWait);
    // The connection is counted before its request has fully arrived, so this waits for the blank
    // line that ends the header.
    QTRY_VERIFY_WITH_TIMEOUT(server.request.endsWith("\r\n\r\n"), LongWait);
    QVERIFY(!server.request.contains(key));
}

// No message follows to complete it: the group timer hands it on while the
// connection stands, and is not left running.
void TestVenueFeed::waitingOrderGoesOnAfterTheGroupWindow() {
    TlsTestServer server(*good_);
    server.stream = textFrame("T B 100 7");
    Orders orders;
    const auto feed = feedTo(server.port(), orders);
    feed->start();
    QTRY_VERIFY_WITH_TIMEOUT(orders.received.size() == 1, LongWait);
    QCOMPARE(feed->status().state, tw::VenueFeed::State::Live);
    QCOMPARE(orders.received[0].usd, 100.0);
    QVERIFY(!feed->groupTimer().isActive());
    feed->stop();
}

void TestVenueFeed::keepsAliveWithTheVenuesPing() {
    TlsTestServer server(*good_);
    Orders orders;
    const auto feed = feedTo(server.port(), orders);
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Live, LongWait);
    QVERIFY(feed->keepAliveTimer().isActive());
    QCOMPARE(feed->keepAliveTimer().interval(), 40);
    QVERIFY(!feed->keepAliveTimer().isSingleShot()); // whatever the venue sends us
    // Two pings prove that the timer repeats; one could come from a single shot.
    QTRY_VERIFY_WITH_TIMEOUT(server.clientFrames().count("1:ping") >= 2, LongWait);
    server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!feed->keepAliveTimer().isActive(), LongWait);
}

void TestVenueFeed::silentFeedIsDeadAndRetried() {
    TlsTestServer server(*good_);
    server.stream = textFrame("T B 1 0");
    Orders orders;
    // A ping interval of 0 turns our pings off, and 300 ms without a trade ends the connection.
    const auto feed = feedTo(server.port(), orders, {0, {}, 300});
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(orders.received.size(), 1u, LongWait);
    QVERIFY(feed->silenceTimer().isActive());
    QCOMPARE(feed->silenceTimer().interval(), 300);
    QVERIFY(!feed->keepAliveTimer().isActive()); // this venue wants no ping of ours
    // Pongs keep a connection open but are no trades.
    server.send(serverFrame(0x1, "pong"));
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
    // The reason gives whole seconds, so a limit of 300 ms reads as 0 s.
    QCOMPARE(feed->status().reason, QStringLiteral("no trades for 0 s"));
    QVERIFY(feed->retryTimer().isActive());
    // The first retry comes within 1 to 2 s; traded connections start the sequence again.
    QVERIFY(feed->retryTimer().interval() >= 1000 && feed->retryTimer().interval() < 2000);
    QVERIFY(feed->status().nextAttemptMs > feed->status().lastMessageMs);
    QTRY_COMPARE_WITH_TIMEOUT(server.connections, 2, LongWait);
}

void TestVenueFeed::refusalWaitsAsAsked() {
    TlsTestServer server(*good_);
    server.answer = "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 120\r\n\r\n";
    Orders orders;
    const auto feed = feedTo(server.port(), orders);
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
    // The 120 seconds of Retry-After are used as they stand, in place of the usual range of 1 to 2
    // s for a first failure.
    QCOMPARE(feed->retryTimer().interval(), 120000);
    QCOMPARE(feed->status().reason, QStringLiteral("refused with HTTP 429"));
    QVERIFY(server.clientFrames().isEmpty()); // nothing subscribed
    // Passes the moment the wait began as the current time, so the text does not depend on when
    // this line runs.
    const QString text = tw::feedStateText(feed->status(), feed->status().nextAttemptMs - 120000);
    QVERIFY2(text.startsWith(u"waiting to retry (refused with HTTP 429), next attempt at "),
             qPrintable(text));
}

void TestVenueFeed::closedServerIsRetriedSoon() {
    Orders orders;
    // Nothing listens on this port, so each attempt fails without a server.
    const auto feed = feedTo(closedLoopbackPort(), orders);
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
    const int first = feed->retryTimer().interval();
    QVERIFY(first >= 1000 && first < 2000);
    feed->start(); // as the timer would
    // start() has already moved the state on to Connecting, so this waits for the second failure
    // and cannot match the first one's Waiting.
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
    // The range doubles with each failure in a row: 1 to 2 s after the first, 2 to 4 s after the
    // second.
    QVERIFY(feed->retryTimer().interval() >= 2000 && feed->retryTimer().interval() < 4000);
    QCOMPARE(feed->policy().failures(), 2);
}

void TestVenueFeed::stopEndsTheRetries() {
    TlsTestServer server(*good_);
    Orders orders;
    const auto feed = feedTo(server.port(), orders);
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Live, LongWait);
    feed->stop();
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Idle, LongWait);
    QVERIFY(!feed->retryTimer().isActive());
    // Still the one connection from the start: stopping did not lead to another.
    QCOMPARE(server.connections, 1);
}

// How long an order waits for the rest of its fills: the venue's push
// cadence (Binance USD-M pushes its aggTrades in 100 ms batches).
void TestVenueFeed::eachVenuesWindow_data() {
    QTest::addColumn<QByteArray>("venue");
    QTest::addColumn<int>("windowMs");
    QTest::newRow("binance") << QByteArray("binance") << 250;
    QTest::newRow("okx") << QByteArray("okx") << 100;
    // A window of 0 is for venues whose messages already hold whole orders, so there is nothing to
    // wait for.
    QTest::newRow("bybit: orders come whole") << QByteArray("bybit") << 0;
    QTest::newRow("coinbase: orders come whole") << QByteArray("coinbase") << 0;
    QTest::newRow("hyperliquid: orders come whole") << QByteArray("hyperliquid") << 0;
    QTest::newRow("bitget") << QByteArray("bitget") << 100;
    QTest::newRow("deribit: 100 ms pushes") << QByteArray("deribit") << 150;
    QTest::newRow("krakenfutures") << QByteArray("krakenfutures") << 100;
}

void TestVenueFeed::eachVenuesWindow() {
    QFETCH(QByteArray, venue);
    QFETCH(int, windowMs);
    Orders orders;
    auto adapter = tw::venues::makeAdapter(venue.toStdString());
    QVERIFY(adapter);
    QCOMPARE(adapter->groupWindowMs(), windowMs);
    // The symbol must be read here, as the next statement moves the adapter away.
    const std::vector<std::string> symbols{adapter->defaultSymbol()};
    // This feed is never started, so the endpoint and the empty CA file are only placeholders; the
    // test looks at how the timer is set up.
    tw::VenueFeed feed(std::move(adapter), {"127.0.0.1", 443, "/"}, {}, symbols, orders);
    QCOMPARE(feed.groupWindowMs(), windowMs);
    QCOMPARE(feed.groupTimer().interval(), windowMs);
    QVERIFY(feed.groupTimer().isSingleShot());
    // Qt's default coarse timer may be off by about 5 percent, some 12 ms on a window of 250.
    QCOMPARE(feed.groupTimer().timerType(), Qt::PreciseTimer);
}

// A fill of the same market with another key completes the order there and
// then, in the same message's handling: its alert waits for no window. One
// that nothing completes goes on once the window has passed.
void TestVenueFeed::orderGoesOnOnceAnotherKeyComes_data() {
    QTest::addColumn<QByteArray>("venue");
    QTest::addColumn<QByteArray>("symbol");
    QTest::newRow("binance") << QByteArray("binance") << QByteArray("BTCUSDT");
    QTest::newRow("okx") << QByteArray("okx") << QByteArray("BTC-USDT");
}

void TestVenueFeed::orderGoesOnOnceAnotherKeyComes() {
    QFETCH(QByteArray, venue);
    QFETCH(QByteArray, symbol);
    Orders orders;
    tw::VenueFeed feed(tw::venues::makeAdapter(venue.toStdString()), {"127.0.0.1", 443, "/"}, {},
                       {symbol.toStdString()}, orders);
    const qint64 t = QDateTime::currentMSecsSinceEpoch();
    // Two fills of 6 coins share the key t, which makes one order of 2 x 600000 = 1200000 USD.
    deliver(feed, fillFrame(venue, symbol, 6, t, 1));
    deliver(feed, fillFrame(venue, symbol, 6, t, 2));
    // Both halves are in, but the feed cannot know that no third will come, so it holds the order.
    QVERIFY(orders.received.empty());
    QVERIFY(feed.groupTimer().isActive());
    deliver(feed, fillFrame(venue, symbol, 1, t + 1, 3));
    // No event loop has run since the first fill, so the order was handed on inside
    // deliverMessage() and not by the timer.
    QCOMPARE(orders.received.size(), 1u);
    QCOMPARE(orders.received[0].usd, 1200000.0);
    QCOMPARE(orders.received[0].fills, 2u);
    // The next one waits for its window, no longer.
    QVERIFY(feed.groupTimer().isActive());
    QVERIFY(feed.groupTimer().remainingTime() <= feed.groupWindowMs());
    QTRY_COMPARE_WITH_TIMEOUT(orders.received.size(), 2u, LongWait);
    QCOMPARE(orders.received[1].usd, 100000.0);
    QVERIFY(!feed.groupTimer().isActive());
}

// A trade of a market the feed does not follow, between the two halves of a
// whale: the halves stay one order, and it counts nowhere.
void TestVenueFeed::marketNotFollowedLeavesTheOrderWhole_data() {
    QTest::addColumn<QByteArray>("venue");
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<QByteArray>("other");
    QTest::newRow("binance") << QByteArray("binance") << QByteArray("BTCUSDT")
                             << QByteArray("ETHUSDT");
    QTest::newRow("okx") << QByteArray("okx") << QByteArray("BTC-USDT") << QByteArray("ETH-USDT");
}

void TestVenueFeed::marketNotFollowedLeavesTheOrderWhole() {
    QFETCH(QByteArray, venue);
    QFETCH(QByteArray, symbol);
    QFETCH(QByteArray, other);
    Orders orders;
    tw::VenueFeed feed(tw::venues::makeAdapter(venue.toStdString()), {"127.0.0.1", 443, "/"}, {},
                       {symbol.toStdString()}, orders);
    const qint64 t = QDateTime::currentMSecsSinceEpoch();
    deliver(feed, fillFrame(venue, symbol, 6, t, 1));
    // Same key as the waiting order but another market, so it must not be added to it. The next
    // frame has a new key, which on the same market would have completed the order.
    deliver(feed, fillFrame(venue, other, 1, t, 7));
    deliver(feed, fillFrame(venue, other, 1, t + 1, 8));
    deliver(feed, fillFrame(venue, symbol, 6, t, 2));
    QVERIFY(orders.received.empty());
    // Hands the waiting order on at once instead of letting the window run out.
    feed.flushOrders();
    // One order in all, so neither trade of the other market reached the sink.
    QCOMPARE(orders.received.size(), 1u);
    QCOMPARE(orders.received[0].symbol, symbol.toStdString());
    QCOMPARE(orders.received[0].usd, 1200000.0);
    QCOMPARE(orders.received[0].fills, 2u);
}

// Runs the tests under a QCoreApplication: no display is needed, yet the event loop that the
// sockets and timers depend on is there.
QTEST_GUILESS_MAIN(TestVenueFeed)
#include "tst_venue_feed.moc"
