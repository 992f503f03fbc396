// One venue's feed against a loopback TLS WebSocket server: the upgrade
// request, the subscription, the keep-alive, grouping, a silent server and a
// refusal, with a small made-up venue whose messages read "T <side> <usd> <key>".

#include "FrameBuilder.h"
#include "LoopbackPort.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"
#include "VenueFeed.h"

#include <QTest>
#include <charconv>

using namespace tw::test;

namespace {

constexpr int LongWait = 30000;

class TestVenue final : public tw::venues::VenueAdapter {
public:
    tw::venues::KeepAlive keepAlive_{40, "ping", 60000};

    std::string_view id() const override { return "test"; }
    std::string_view name() const override { return "Test"; }
    std::string defaultSymbol() const override { return "BTC"; }
    tw::venues::Endpoint defaultEndpoint() const override { return {"127.0.0.1", 443, "/ws"}; }
    std::string upgradeTarget(const tw::venues::Endpoint& endpoint,
                              std::span<const std::string> symbols) const override {
        return endpoint.path + "?symbols=" + symbols.front();
    }
    std::vector<std::string>
    subscribeMessages(std::span<const std::string> symbols) const override {
        return {R"({"op":"subscribe","args":[")" + symbols.front() + R"("]})", "second"};
    }
    tw::venues::KeepAlive keepAlive() const override { return keepAlive_; }
    int groupWindowMs() const override { return 5; }
    tw::venues::MessageKind parse(std::string_view message,
                                  std::vector<tw::venues::TakerFill>& out) override {
        if (message == "pong")
            return tw::venues::MessageKind::Control;
        if (message.size() < 7 || message.substr(0, 2) != "T ")
            return tw::venues::MessageKind::Bad;
        tw::venues::TakerFill fill;
        fill.order.venue = "test";
        fill.order.symbol = "BTC";
        fill.order.side = message[2] == 'B' ? tw::TakerSide::Buy : tw::TakerSide::Sell;
        const char* end = message.data() + message.size();
        auto [next, ec] = std::from_chars(message.data() + 4, end, fill.order.usd);
        std::from_chars(next + 1, end, fill.groupKey);
        out.push_back(fill);
        return tw::venues::MessageKind::Trades;
    }
};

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

private:
    std::unique_ptr<tw::VenueFeed> feedTo(quint16 port, Orders& orders,
                                          tw::venues::KeepAlive keepAlive = {40, "ping", 60000}) {
        auto adapter = std::make_unique<TestVenue>();
        adapter->keepAlive_ = keepAlive;
        return std::make_unique<tw::VenueFeed>(
            std::move(adapter), tw::venues::Endpoint{"127.0.0.1", port, "/ws"}, certs_.caFile(),
            std::vector<std::string>{"BTC"}, orders);
    }

    TestCertificates certs_;
    std::optional<ServerIdentity> good_;
};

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
    QCOMPARE(feed->status().state, tw::VenueFeed::State::Connecting);
    QTRY_VERIFY_WITH_TIMEOUT(orders.received.size() == 2, LongWait);
    QCOMPARE(feed->status().state, tw::VenueFeed::State::Live);
    QCOMPARE(orders.received[0].usd, 110000.5);
    QCOMPARE(orders.received[0].fills, 2u);
    QCOMPARE(orders.received[1].side, tw::TakerSide::Sell);
    QCOMPARE(feed->unreadable(), 1u);
    QVERIFY(feed->status().lastMessageMs > 0);

    const QByteArray request = server.request;
    const QByteArray head =
        "GET /ws?symbols=BTC HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: ";
    QVERIFY2(request.startsWith(head), request.constData());
    QVERIFY(request.endsWith("\r\nSec-WebSocket-Version: 13\r\n\r\n"));
    QVERIFY(!request.contains("Origin") && !request.contains("Protocol"));
    QTRY_VERIFY_WITH_TIMEOUT(server.clientFrames().size() >= 2, LongWait);
    QCOMPARE(server.clientFrames().mid(0, 2),
             (QList<QByteArray>{R"(1:{"op":"subscribe","args":["BTC"]})", "1:second"}));

    // A new connection gets a key of its own.
    const QByteArray key = request.mid(request.indexOf("Key: ") + 5, 24);
    server.closeClient();
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(server.connections, 2, LongWait);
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
    QTRY_VERIFY_WITH_TIMEOUT(server.clientFrames().count("1:ping") >= 2, LongWait);
    server.closeClient();
    QTRY_VERIFY_WITH_TIMEOUT(!feed->keepAliveTimer().isActive(), LongWait);
}

void TestVenueFeed::silentFeedIsDeadAndRetried() {
    TlsTestServer server(*good_);
    server.stream = textFrame("T B 1 0");
    Orders orders;
    const auto feed = feedTo(server.port(), orders, {0, {}, 300});
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(orders.received.size(), 1u, LongWait);
    QVERIFY(feed->silenceTimer().isActive());
    QCOMPARE(feed->silenceTimer().interval(), 300);
    QVERIFY(!feed->keepAliveTimer().isActive()); // this venue wants no ping of ours
    // Pongs keep a connection open but are no trades.
    server.send(serverFrame(0x1, "pong"));
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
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
    QCOMPARE(feed->retryTimer().interval(), 120000);
    QCOMPARE(feed->status().reason, QStringLiteral("refused with HTTP 429"));
    QVERIFY(server.clientFrames().isEmpty()); // nothing subscribed
    const QString text = tw::feedStateText(feed->status(), feed->status().nextAttemptMs - 120000);
    QVERIFY2(text.startsWith(u"waiting to retry (refused with HTTP 429), next attempt at "),
             qPrintable(text));
}

void TestVenueFeed::closedServerIsRetriedSoon() {
    Orders orders;
    const auto feed = feedTo(closedLoopbackPort(), orders);
    feed->start();
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
    const int first = feed->retryTimer().interval();
    QVERIFY(first >= 1000 && first < 2000);
    feed->start(); // as the timer would
    QTRY_COMPARE_WITH_TIMEOUT(feed->status().state, tw::VenueFeed::State::Waiting, LongWait);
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
    QCOMPARE(server.connections, 1);
}

QTEST_GUILESS_MAIN(TestVenueFeed)
#include "tst_venue_feed.moc"
