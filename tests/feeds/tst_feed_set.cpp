// SPDX-License-Identifier: GPL-3.0-or-later
// The feed set following a change of the markets while running: against
// loopback venue servers, a feed whose markets stay keeps its connection, a
// new venue gets a feed, a venue with another market reconnects with the
// new subscription, a venue switched off closes, a threshold holds from the
// next order, and an order waiting for more fills is not lost on the way.

#include "AnalyticsFixture.h"
#include "StreamFixture.h"
#include "TestCertificates.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "VenueFeeds.h"
#include "VenueTestServer.h"

#include <QTest>

using namespace tw::test;
using tw::TakerSide;

namespace {

// An upper bound in milliseconds, not a delay: the QTRY macros return as soon as their condition
// holds, so only a failing run waits this long.
constexpr int LongWait = 30000;

tw::FollowedMarket followed(const char* venue, const char* symbol, std::int64_t threshold) {
    return {venue, symbol, threshold, tw::marketName(venue, symbol)};
}

// Heads the list in each applyMarkets call below. No VenueFeed is made for it, so feed counts in
// these tests leave BitMEX out.
const tw::FollowedMarket Xbt = followed("bitmex", "XBTUSD", 100000);

// One Binance aggTrade of `usd` at 100000 a coin; the feed holds it for more fills.
QByteArray binanceTrade(double usd, qint64 timeMs) {
    // The quantity is dollars over the fixed price, so 1500000 gives "15.00000000". "m":false says
    // the buyer was not the maker, which makes this a taker's buy. %1 stands twice and one arg()
    // call fills both.
    return QStringLiteral(
               R"({"stream":"btcusdt@aggTrade","data":{"e":"aggTrade","E":%1,"a":7,"s":"BTCUSDT","p":"100000","q":"%2","f":7,"l":7,"T":%1,"m":false}})")
        .arg(timeMs)
        .arg(QString::number(usd / 100000, 'f', 8))
        .toUtf8();
}

// Members are built in the order declared and destroyed in reverse. The form needs the platform,
// and the pipeline is handed the form and the view, so the pipeline has to stay last.
struct Desk {
    explicit Desk(std::vector<tw::FollowedMarket> markets)
        : form(platform), pipeline(std::move(markets), form.analytics, form, view) {
        // Process-wide, and still in force after the Desk is gone: number formatting that uses the
        // default locale then does not depend on the machine running the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    tw::RecordingPlatform platform;
    AnalyticsHarness form;
    RecordingStreamView view;
    tw::TradePipeline pipeline;
};

// The pointer is borrowed: the vector owns the feed, so it holds only until applyMarkets drops
// that feed. Null when the venue has none.
tw::VenueFeed* feedOf(const std::vector<std::unique_ptr<tw::VenueFeed>>& feeds,
                      std::string_view venue) {
    for (const auto& feed : feeds)
        if (feed->adapter().id() == venue)
            return feed.get();
    return nullptr;
}

} // namespace

class TestFeedSet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void marketsToFollow_data();
    void marketsToFollow();
    void feedsFollowTheMarkets();
    void waitingOrderGoesOnBeforeItsMarketGoes();

private:
    TestCertificates certs_;
    // Filled in by initTestCase. The tests dereference it unchecked, which holds because Qt Test
    // runs no test function once initTestCase has failed.
    std::optional<ServerIdentity> identity_;
};

void TestFeedSet::initTestCase() {
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    identity_ = certs_.server(QStringLiteral("venue"), QStringLiteral("localhost"),
                              QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY2(identity_, qPrintable(certs_.error()));
}

// Two rules meet in these rows: which BitMEX market is followed comes from the running list, while
// the other venues come from the saved list. Thresholds follow the saved list wherever the market
// is still in it.
void TestFeedSet::marketsToFollow_data() {
    using Running = std::vector<tw::FollowedMarket>;
    using Saved = std::vector<tw::MarketConfig>;
    QTest::addColumn<Running>("running");
    QTest::addColumn<Saved>("saved");
    QTest::addColumn<QStringList>("expected");
    const Running xbtAndBinance{Xbt, followed("binance", "BTCUSDT", 1000000)};
    QTest::newRow("unchanged") << xbtAndBinance
                               << Saved{{"bitmex", "XBTUSD", 100000},
                                        {"binance", "BTCUSDT", 1000000}}
                               << QStringList{"BitMEX XBTUSD 100000", "Binance BTCUSDT 1000000"};
    QTest::newRow("thresholds") << xbtAndBinance
                                << Saved{{"bitmex", "XBTUSD", 250000},
                                         {"binance", "BTCUSDT", 3000000}}
                                << QStringList{"BitMEX XBTUSD 250000", "Binance BTCUSDT 3000000"};
    // With BitMEX gone from the saved list there is no new threshold to take, so it keeps the
    // running 100000.
    QTest::newRow("bitmex off runs on")
        << xbtAndBinance << Saved{{"binance", "BTCUSDT", 1000000}}
        << QStringList{"BitMEX XBTUSD 100000", "Binance BTCUSDT 1000000"};
    QTest::newRow("bitmex symbol added waits")
        << Running{Xbt} << Saved{{"bitmex", "XBTUSD", 100000}, {"bitmex", "ETHUSD", 50000}}
        << QStringList{"BitMEX XBTUSD 100000"};
    // Empty on purpose: OKX is no longer saved and BitMEX was not running, so neither list yields
    // a market.
    QTest::newRow("bitmex on waits") << Running{followed("okx", "BTC-USDT-SWAP", 1000000)}
                                     << Saved{{"bitmex", "XBTUSD", 100000}} << QStringList{};
    // BitMEX comes first although it is saved second. Coinbase and Binance keep their saved order,
    // and BTCUSDT gives way to ETHUSDT.
    QTest::newRow("others as saved, in order")
        << xbtAndBinance
        << Saved{{"coinbase", "BTC-USD", 500000},
                 {"bitmex", "XBTUSD", 100000},
                 {"binance", "ETHUSDT", 700000}}
        << QStringList{"BitMEX XBTUSD 100000", "Coinbase BTC-USD 500000", "Binance ETHUSDT 700000"};
}

void TestFeedSet::marketsToFollow() {
    QFETCH(std::vector<tw::FollowedMarket>, running);
    QFETCH(std::vector<tw::MarketConfig>, saved);
    QFETCH(QStringList, expected);
    QStringList got;
    // Name and threshold joined into one string let a single comparison check the members, their
    // order and their thresholds.
    for (const tw::FollowedMarket& m : tw::marketsToFollow(running, saved))
        got << m.name + u' ' + QString::number(m.thresholdUsd);
    QCOMPARE(got, expected);
}

// One running desk taken through successive market lists, so each step relies on the one before:
// the Whale counters add up and the servers' connection counts carry on. applyMarkets edits
// `feeds` in place and returns the feeds the caller still has to start.
void TestFeedSet::feedsFollowTheMarkets() {
    VenueTestServer binance(QStringLiteral("binance"), *identity_);
    VenueTestServer bybit(QStringLiteral("bybit"), *identity_);
    // Bybit is listed before it is followed: this says where a venue is reached, while the market
    // list decides which venues get a feed.
    const std::vector<tw::VenueStreamConfig> streams{
        {"binance", "127.0.0.1", binance.port(), {}, certs_.caFile()},
        {"bybit", "127.0.0.1", bybit.port(), {}, certs_.caFile()}};
    Desk desk({Xbt, followed("binance", "BTCUSDT", 1000000)});
    auto feeds = tw::makeVenueFeeds(desk.pipeline, streams, nullptr);
    QCOMPARE(feeds.size(), 1u);
    // Kept only to compare identity after the next change: the same address shows that the feed
    // was not replaced.
    tw::VenueFeed* const binanceFeed = feeds.front().get();
    binanceFeed->start();
    QTRY_VERIFY_WITH_TIMEOUT(binance.subscribed, LongWait);

    // Bybit joins: a new feed; Binance's connection is left alone.
    auto added = tw::applyMarkets(
        desk.pipeline,
        {Xbt, followed("binance", "BTCUSDT", 1000000), followed("bybit", "BTCUSDT", 1000000)},
        feeds, streams, nullptr);
    QCOMPARE(added.size(), 1u);
    QCOMPARE(added.front()->adapter().id(), "bybit");
    QCOMPARE(feedOf(feeds, "binance"), binanceFeed);
    // Idle shows that applyMarkets leaves starting to its caller. Without the start() below, Bybit
    // would never subscribe.
    QCOMPARE(added.front()->status().state, tw::VenueFeed::State::Idle);
    added.front()->start();
    QTRY_VERIFY_WITH_TIMEOUT(bybit.subscribed, LongWait);
    bybit.sendTrade(TakerSide::Buy, 1200000);
    QTRY_COMPARE_WITH_TIMEOUT(desk.form.WhaleIntensityBuy, 1, LongWait);

    // A threshold change holds from the next order, on the same connections.
    added = tw::applyMarkets(
        desk.pipeline,
        {Xbt, followed("binance", "BTCUSDT", 500000), followed("bybit", "BTCUSDT", 1000000)}, feeds,
        streams, nullptr);
    QVERIFY(added.empty());
    // 600000 lies between the new threshold of 500000 and the old one of 1000000, so it counts
    // only if the change has taken hold.
    binance.sendTrade(TakerSide::Sell, 600000);
    QTRY_COMPARE_WITH_TIMEOUT(desk.form.WhaleIntensitySale, 1, LongWait);
    QCOMPARE(binance.connections, 1);
    QCOMPARE(bybit.connections, 1);

    // A second Binance market: the feed reconnects with both in its subscription.
    added = tw::applyMarkets(desk.pipeline,
                             {Xbt, followed("binance", "BTCUSDT", 500000),
                              followed("binance", "ETHUSDT", 500000),
                              followed("bybit", "BTCUSDT", 1000000)},
                             feeds, streams, nullptr);
    QCOMPARE(added.size(), 1u);
    QCOMPARE(added.front()->adapter().id(), "binance");
    added.front()->start();
    // Both conditions are needed: the second connection may be open before its subscription has
    // arrived.
    QTRY_VERIFY_WITH_TIMEOUT(binance.connections == 2 && binance.subscribed, LongWait);
    QVERIFY2(binance.target.contains(u"btcusdt@aggTrade") &&
                 binance.target.contains(u"ethusdt@aggTrade"),
             qPrintable(binance.target));

    // Binance switched off: its feed goes and its connection closes; Bybit runs on.
    added = tw::applyMarkets(desk.pipeline, {Xbt, followed("bybit", "BTCUSDT", 1000000)}, feeds,
                             streams, nullptr);
    QVERIFY(added.empty());
    QCOMPARE(feeds.size(), 1u);
    QVERIFY(!feedOf(feeds, "binance"));
    // Waited for because the server learns of the close through the event loop, after applyMarkets
    // has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!binance.connected(), LongWait);
    bybit.sendTrade(TakerSide::Buy, 1500000);
    QTRY_COMPARE_WITH_TIMEOUT(desk.form.WhaleIntensityBuy, 2, LongWait);
    QCOMPARE(bybit.connections, 1);

    // No venue but BitMEX left: no feeds.
    added = tw::applyMarkets(desk.pipeline, {Xbt}, feeds, streams, nullptr);
    QVERIFY(added.empty() && feeds.empty());
    QVERIFY(!desk.pipeline.severalMarkets());
}

// Needs no server: the feed is never started, and the trade goes in through deliverMessage as if
// it had come from the socket.
void TestFeedSet::waitingOrderGoesOnBeforeItsMarketGoes() {
    Desk desk({Xbt, followed("binance", "BTCUSDT", 1000000)});
    auto feeds = tw::makeVenueFeeds(desk.pipeline, {}, nullptr);
    QCOMPARE(feeds.size(), 1u);
    const QByteArray trade = binanceTrade(1500000, QDateTime::currentMSecsSinceEpoch());
    // Passes a pointer and a length into `trade`, which therefore has to be a named variable that
    // outlives the call.
    feeds.front()->deliverMessage({trade.constData(), std::size_t(trade.size())});
    QVERIFY(feeds.front()->groupTimer().isActive()); // held for more fills
    QCOMPARE(desk.form.WhaleIntensityBuy, 0);
    tw::applyMarkets(desk.pipeline, {Xbt}, feeds, {}, nullptr);
    QVERIFY(feeds.empty());
    // The event loop has not run since the message went in, so the group timer cannot have fired.
    // The count of 1 comes from applyMarkets itself, which hands the held order on while its
    // market still counts.
    QCOMPARE(desk.form.WhaleIntensityBuy, 1);
}

// Sockets and timers need an application object with an event loop, but no GUI.
QTEST_GUILESS_MAIN(TestFeedSet)
#include "tst_feed_set.moc"
