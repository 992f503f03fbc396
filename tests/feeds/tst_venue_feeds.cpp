// SPDX-License-Identifier: GPL-3.0-or-later
// Each venue end to end: its feed against a loopback TLS WebSocket server
// that speaks the venue's subscribe and keep-alive, through the pipeline to
// the whale analysis. And all venues at once: one that goes away leaves the
// others live and their whales alerted while it waits to retry. And Binance's
// daily close: the next connection opens before it and no trade is lost or
// counted twice.

#include "AnalyticsFixture.h"
#include "StreamFixture.h"
#include "TestCertificates.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "VenueList.h"
#include "VenueTestServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace tw::test;
using tw::TakerSide;
using tw::venues::KeepAlive;

namespace {

constexpr int LongWait = 30000;
// Short enough for a test, long enough for a loaded machine.
constexpr int PingMs = 250;
constexpr int SilenceMs = 2500;
// Longer than the whole test: no feed is dropped for quiet.
constexpr int NoSilenceMs = 120000;

// The venue's own adapter with keep-alive times a test can wait for.
class QuickAdapter final : public tw::venues::VenueAdapter {
public:
    QuickAdapter(std::unique_ptr<tw::venues::VenueAdapter> real, int silenceMs)
        : real_(std::move(real)), silenceMs_(silenceMs) {}
    std::string_view id() const override { return real_->id(); }
    std::string_view name() const override { return real_->name(); }
    std::string defaultSymbol() const override { return real_->defaultSymbol(); }
    tw::venues::Endpoint defaultEndpoint() const override { return real_->defaultEndpoint(); }
    std::string upgradeTarget(const tw::venues::Endpoint& endpoint,
                              std::span<const std::string> symbols) const override {
        return real_->upgradeTarget(endpoint, symbols);
    }
    std::vector<std::string>
    subscribeMessages(std::span<const std::string> symbols) const override {
        return real_->subscribeMessages(symbols);
    }
    KeepAlive keepAlive() const override {
        KeepAlive k = real_->keepAlive();
        k.pingIntervalMs = k.pingIntervalMs > 0 ? PingMs : 0;
        k.silenceLimitMs = silenceMs_;
        return k;
    }
    int groupWindowMs() const override { return real_->groupWindowMs(); }
    tw::venues::MessageKind parse(std::string_view message,
                                  std::vector<tw::venues::TakerFill>& out) override {
        return real_->parse(message, out);
    }
    std::string_view answer() const override { return real_->answer(); }

private:
    std::unique_ptr<tw::venues::VenueAdapter> real_;
    int silenceMs_;
};

const QStringList NewVenues{"binance",     "bybit",  "okx",     "coinbase",
                            "hyperliquid", "bitget", "deribit", "krakenfutures"};
const QStringList AllVenues = QStringList{"bitmex"} + NewVenues;

std::string idOf(const QString& venue) {
    return venue.toStdString();
}

tw::FollowedMarket followed(const QString& venue) {
    const auto adapter = tw::venues::makeAdapter(idOf(venue));
    const std::string symbol = adapter->defaultSymbol();
    const std::int64_t threshold = venue == QLatin1String("bitmex") ? 100000 : 1000000;
    return {idOf(venue), symbol, threshold, tw::marketName(adapter->id(), symbol)};
}

// The analysis as the window holds it, with the venues' feeds in front.
struct Desk {
    explicit Desk(const QStringList& venues)
        : form(platform), pipeline(markets(venues), form.analytics, form, view) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        form.chkNotifications->setChecked(true);
    }
    static std::vector<tw::FollowedMarket> markets(const QStringList& venues) {
        // BitMEX first, as in every settings file: market names then show.
        std::vector<tw::FollowedMarket> list{followed(QStringLiteral("bitmex"))};
        for (const QString& venue : venues)
            if (venue != QLatin1String("bitmex"))
                list.push_back(followed(venue));
        return list;
    }
    std::unique_ptr<tw::VenueFeed> feedTo(const QString& venue, quint16 port, const QString& caFile,
                                          int silenceMs) {
        auto adapter =
            std::make_unique<QuickAdapter>(tw::venues::makeAdapter(idOf(venue)), silenceMs);
        tw::venues::Endpoint endpoint = adapter->defaultEndpoint();
        endpoint.host = "127.0.0.1";
        endpoint.port = port;
        std::vector<std::string> symbols{adapter->defaultSymbol()};
        return std::make_unique<tw::VenueFeed>(std::move(adapter), endpoint, caFile,
                                               std::move(symbols), pipeline);
    }
    int whales() const { return form.WhaleIntensityBuy + form.WhaleIntensitySale; }
    bool notified(const QString& text) const {
        for (const auto& n : platform.notifications)
            if (n.text.contains(text))
                return true;
        return false;
    }

    tw::RecordingPlatform platform;
    AnalyticsHarness form;
    RecordingStreamView view;
    tw::TradePipeline pipeline;
};

} // namespace

class TestVenueFeeds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachVenueEndToEnd_data();
    void eachVenueEndToEnd();
    void fiveVenuesAtOnce();
    void binanceNextConnection_data();
    void binanceNextConnection();
    void binanceWhaleInTwoPushes();

private:
    TestCertificates certs_;
    std::optional<ServerIdentity> identity_;
};

void TestVenueFeeds::initTestCase() {
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    identity_ = certs_.server(QStringLiteral("venue"), QStringLiteral("localhost"),
                              QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY2(identity_, qPrintable(certs_.error()));
}

void TestVenueFeeds::eachVenueEndToEnd_data() {
    QTest::addColumn<QString>("venue");
    for (const QString& venue : NewVenues)
        QTest::newRow(qPrintable(venue)) << venue;
}

void TestVenueFeeds::eachVenueEndToEnd() {
    QFETCH(QString, venue);
    VenueTestServer server(venue, *identity_);
    server.pingEveryMs = PingMs;
    Desk desk({venue});
    const auto feed = desk.feedTo(venue, server.port(), certs_.caFile(), SilenceMs);
    const QString market = desk.pipeline.markets().back().name;
    std::vector<std::string> recorded; // what --record keeps
    feed->setMessageTap([&](std::string_view m) { recorded.emplace_back(m); });

    // Subscribed the venue's way: in the target or by its messages, in order.
    feed->start();
    QTRY_VERIFY_WITH_TIMEOUT(server.subscribed, LongWait);
    const std::string symbol = feed->adapter().defaultSymbol();
    QCOMPARE(server.target.toStdString(),
             feed->adapter().upgradeTarget(feed->endpoint(), {&symbol, 1}));
    QStringList expected;
    for (const std::string& m : feed->adapter().subscribeMessages({&symbol, 1}))
        expected << QString::fromStdString(m);
    QTRY_VERIFY_WITH_TIMEOUT(server.received.mid(0, expected.size()) == expected, LongWait);

    // A whale goes all the way to a notification naming its market. Coinbase's
    // snapshot came first with a whale-sized past trade: it counted for nothing.
    server.sendTrade(TakerSide::Buy, 1500000);
    QTRY_COMPARE_WITH_TIMEOUT(desk.whales(), 1, LongWait);
    QVERIFY(desk.notified(market + QStringLiteral(" Buy 1500000")));
    server.sendTrade(TakerSide::Sell, 999000); // below the threshold
    server.sendTrade(TakerSide::Sell, 1000000);
    QTRY_COMPARE_WITH_TIMEOUT(desk.form.WhaleIntensitySale, 1, LongWait);
    QCOMPARE(desk.whales(), 2);

    // The venue's keep-alive runs: pings (or pongs to its pings, or answers
    // to its requests) reach it. A WebSocket ping the server answers itself
    // (Kraken Futures): the feed's timer sends one every PingMs.
    const KeepAlive keepAlive = feed->adapter().keepAlive();
    if (keepAlive.pingIntervalMs > 0 && keepAlive.pingText.empty()) {
        QVERIFY(feed->keepAliveTimer().isActive());
        QCOMPARE(feed->keepAliveTimer().interval(), PingMs);
    } else if (keepAlive.pingIntervalMs > 0 || venue == QLatin1String("binance") ||
               venue == QLatin1String("deribit")) {
        QTRY_VERIFY_WITH_TIMEOUT(server.keepAlivesSeen >= 2, LongWait);
    }
    // Deribit's server closes a connection that leaves its test_requests
    // unanswered: this one answered them and is still the first.
    QCOMPARE(server.connections, 1);

    // A server that stops answering is dropped and the feed comes back by itself.
    server.answerKeepAlive = false;
    QTRY_VERIFY_WITH_TIMEOUT(server.connections == 2 && server.subscribed, LongWait);
    server.answerKeepAlive = true;
    server.sendTrade(TakerSide::Buy, 2000000);
    QTRY_COMPARE_WITH_TIMEOUT(desk.form.WhaleIntensityBuy, 2, LongWait);
    feed->stop();

    // Replayed, the recorded messages give the same whales and nothing more.
    Desk replay({venue});
    const auto replayed = replay.feedTo(venue, server.port(), certs_.caFile(), SilenceMs);
    for (const std::string& m : recorded)
        replayed->deliverMessage(m);
    replayed->flushOrders();
    QCOMPARE(replay.form.WhaleIntensityBuy, desk.form.WhaleIntensityBuy);
    QCOMPARE(replay.form.WhaleIntensitySale, desk.form.WhaleIntensitySale);
    QCOMPARE(server.connections, 2);
    QVERIFY(replay.notified(market + QStringLiteral(" Buy 1500000")));
}

void TestVenueFeeds::fiveVenuesAtOnce() {
    Desk desk(AllVenues);
    std::vector<std::unique_ptr<VenueTestServer>> servers;
    std::vector<std::unique_ptr<tw::VenueFeed>> feeds;
    for (const QString& venue : AllVenues) {
        servers.push_back(std::make_unique<VenueTestServer>(venue, *identity_));
        servers.back()->pingEveryMs = PingMs;
        feeds.push_back(desk.feedTo(venue, servers.back()->port(), certs_.caFile(), NoSilenceMs));
        feeds.back()->start();
    }
    for (const auto& server : servers)
        QTRY_VERIFY_WITH_TIMEOUT(server->subscribed, LongWait);

    // One venue goes away; while its feed waits to retry, the others' whales come through.
    constexpr std::size_t Gone = 2; // bybit
    servers[Gone]->shutDown();
    QTRY_VERIFY_WITH_TIMEOUT(feeds[Gone]->status().state == tw::VenueFeed::State::Waiting,
                             LongWait);
    for (std::size_t i = 0; i < servers.size(); ++i)
        if (i != Gone)
            servers[i]->sendTrade(TakerSide::Buy, 1200000);
    QTRY_COMPARE_WITH_TIMEOUT(desk.form.WhaleIntensityBuy, int(servers.size()) - 1, LongWait);
    QVERIFY(feeds[Gone]->status().state != tw::VenueFeed::State::Live);
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const QString name = desk.pipeline.markets()[i].name;
        QCOMPARE(desk.notified(name + QStringLiteral(" Buy 1200000")), i != Gone);
        if (i != Gone)
            QCOMPARE(feeds[i]->status().state, tw::VenueFeed::State::Live);
    }

    // Back again: it reconnects by itself and its whales count as well.
    QVERIFY(servers[Gone]->reopen());
    QTRY_VERIFY_WITH_TIMEOUT(servers[Gone]->connections == 2 && servers[Gone]->subscribed,
                             LongWait);
    servers[Gone]->sendTrade(TakerSide::Sell, 3000000);
    QTRY_COMPARE_WITH_TIMEOUT(desk.form.WhaleIntensitySale, 1, LongWait);
    QVERIFY(desk.notified(desk.pipeline.markets()[Gone].name + QStringLiteral(" Sell 3000000")));
    for (const auto& feed : feeds)
        feed->stop();
}

void TestVenueFeeds::binanceNextConnection_data() {
    QTest::addColumn<bool>("oldEndsFirst");
    QTest::addColumn<bool>("nextFailsOnce");
    QTest::addColumn<bool>("oldLags");
    QTest::newRow("the next one's first new trade switches over") << false << false << false;
    // It ended before the next one carried a trade: that one takes over as it stands.
    QTest::newRow("the old one ends first") << true << false << false;
    // Dropped before it traded: tried again a minute later, the old one still counting.
    QTest::newRow("the next one fails once") << false << true << false;
    // The next one's first new trade is X+2 while X+1 is still on its way over the old one.
    QTest::newRow("the old one lags") << false << false << true;
}

void TestVenueFeeds::binanceNextConnection() {
    QFETCH(bool, oldEndsFirst);
    QFETCH(bool, nextFailsOnce);
    QFETCH(bool, oldLags);
    VenueTestServer server(QStringLiteral("binance"), *identity_);
    server.keepEarlierClients = true;
    Desk desk({QStringLiteral("binance")});
    const auto feed =
        desk.feedTo(QStringLiteral("binance"), server.port(), certs_.caFile(), NoSilenceMs);
    feed->start();
    QTRY_VERIFY_WITH_TIMEOUT(feed->status().state == tw::VenueFeed::State::Live, LongWait);

    // The next connection is due ten minutes before the day is over, a little jittered.
    constexpr int Minute = 60 * 1000;
    constexpr int Due = (24 * 60 - 10) * Minute;
    QVERIFY(feed->rolloverTimer().isActive());
    // A very coarse timer is kept to whole seconds, so it may read up to a second past.
    QVERIFY2(feed->rolloverTimer().remainingTime() > Due - 10000 &&
                 feed->rolloverTimer().remainingTime() <= Due + Minute + 1000,
             qPrintable(QString::number(feed->rolloverTimer().remainingTime())));
    server.sendTo(1, server.tradeFrame(TakerSide::Buy, 1100000));
    QTRY_COMPARE_WITH_TIMEOUT(desk.whales(), 1, LongWait);

    feed->rollOver();
    QTRY_VERIFY_WITH_TIMEOUT(server.openConnections() == 2 && feed->nextSession().reading(),
                             LongWait);
    int next = 2;
    if (nextFailsOnce) {
        server.dropConnection(next);
        QTRY_VERIFY_WITH_TIMEOUT(!feed->nextSession().attemptActive(), LongWait);
        QVERIFY(feed->rolloverTimer().isActive());
        // A coarse timer: to the second.
        QVERIFY2(feed->rolloverTimer().remainingTime() <= tw::VenueFeed::NextRetryMs + 1000,
                 qPrintable(QString::number(feed->rolloverTimer().remainingTime())));
        QCOMPARE(feed->status().state, tw::VenueFeed::State::Live);
        feed->rollOver();
        next = 3;
        QTRY_VERIFY_WITH_TIMEOUT(server.openConnections() == 2 && feed->nextSession().reading(),
                                 LongWait);
    }
    // Until the next one trades, the current one's trades count.
    const QString overlap = server.tradeFrame(TakerSide::Buy, 1200000);
    server.sendTo(1, overlap);
    QTRY_COMPARE_WITH_TIMEOUT(desk.whales(), 2, LongWait);
    if (oldEndsFirst) {
        server.dropConnection(1);
        QTRY_VERIFY_WITH_TIMEOUT(!feed->nextSession().attemptActive(), LongWait);
        QCOMPARE(feed->status().state, tw::VenueFeed::State::Live);
    }
    // Held back: in one row it comes late over the old one, after the switch.
    const QString late = server.tradeFrame(TakerSide::Buy, 1250000);
    // The same trade on the next one counts for nothing; its first new one counts.
    server.sendTo(next, overlap);
    server.sendTo(next, server.tradeFrame(TakerSide::Sell, 1300000));
    QTRY_VERIFY_WITH_TIMEOUT(desk.notified(QStringLiteral("Sell 1300000")), LongWait);
    QCOMPARE(desk.whales(), 3);
    int whales = 3;
    if (!oldEndsFirst) {
        // The old one stays a moment for trades sent before the switch.
        QVERIFY(feed->drainTimer().isActive());
        QCOMPARE(feed->drainTimer().interval(), tw::VenueFeed::DrainMs);
        QCOMPARE(server.openConnections(), 2);
    }
    if (oldLags) {
        // Late on the old one it counts once, and so does one the old one
        // carries first; a repeat on either counts for nothing.
        server.sendTo(1, late);
        server.sendTo(1, overlap);
        const QString ahead = server.tradeFrame(TakerSide::Sell, 1350000);
        server.sendTo(1, ahead);
        QTRY_VERIFY_WITH_TIMEOUT(desk.notified(QStringLiteral("Sell 1350000")), LongWait);
        QVERIFY(desk.notified(QStringLiteral("Buy 1250000")));
        whales += 2;
        QCOMPARE(desk.whales(), whales);
        server.sendTo(next, late);
        server.sendTo(next, ahead);
    }
    feed->endDrain();
    QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 1, LongWait);
    QVERIFY(!feed->drainTimer().isActive());
    server.sendTo(next, server.tradeFrame(TakerSide::Buy, 1400000));
    QTRY_VERIFY_WITH_TIMEOUT(desk.notified(QStringLiteral("Buy 1400000")), LongWait);
    QCOMPARE(desk.whales(), ++whales);

    // No retry on the way, and the next switch is a day after this connection opened.
    QCOMPARE(server.connections, next);
    QCOMPARE(feed->status().state, tw::VenueFeed::State::Live);
    QCOMPARE(feed->policy().failures(), 0);
    QVERIFY(!feed->retryTimer().isActive());
    QVERIFY(feed->rolloverTimer().remainingTime() > Due - 10000);
    feed->stop();
}

// Binance USD-M pushes its aggTrades in 100 ms batches: the two halves of
// one taker order, each below the threshold, come 150 ms apart and count as
// the one whale they are.
void TestVenueFeeds::binanceWhaleInTwoPushes() {
    VenueTestServer server(QStringLiteral("binance"), *identity_);
    Desk desk({QStringLiteral("binance")});
    const auto feed =
        desk.feedTo(QStringLiteral("binance"), server.port(), certs_.caFile(), NoSilenceMs);
    feed->start();
    QTRY_VERIFY_WITH_TIMEOUT(
        server.subscribed && feed->status().state == tw::VenueFeed::State::Live, LongWait);

    const qint64 traded = QDateTime::currentMSecsSinceEpoch();
    server.send(server.binanceFill(TakerSide::Buy, 600000, traded));
    QElapsedTimer apart;
    apart.start();
    QTimer::singleShot(150, Qt::PreciseTimer, &server,
                       [&] { server.send(server.binanceFill(TakerSide::Buy, 650000, traded)); });
    QTRY_COMPARE_WITH_TIMEOUT(desk.whales(), 1, LongWait);
    QVERIFY(apart.elapsed() >= 150);
    QVERIFY(desk.notified(QStringLiteral("Binance BTCUSDT Buy 1250000")));
    QVERIFY(!desk.notified(QStringLiteral("Buy 600000")));
    // Nothing more of it waits.
    QTRY_VERIFY_WITH_TIMEOUT(!feed->groupTimer().isActive(), LongWait);
    QCOMPARE(desk.whales(), 1);
    feed->stop();
}

QTEST_GUILESS_MAIN(TestVenueFeeds)
#include "tst_venue_feeds.moc"
