// SPDX-License-Identifier: GPL-3.0-or-later
// BitMEX's trade messages beside other markets: once Tidewatch follows more
// than one market, a message names its own market and one of a market not
// followed counts for nothing (no price, no gauge step, no order), as on
// every other venue. With BitMEX's one market alone, every trade message is
// its order, counted in contracts whatever symbol it names.

#include "AnalyticsFixture.h"
#include "StreamFixture.h"
#include "StreamSession.h"
#include "TradePipeline.h"

#include <QTest>

using namespace tw::test;

namespace {

tw::StreamConfig nowhere() {
    tw::StreamConfig c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = closedLoopbackPort();
    return c;
}

// "venue:symbol=threshold" lines, as [markets] holds them.
std::vector<tw::FollowedMarket> markets(const QStringList& lines) {
    std::vector<tw::FollowedMarket> out;
    for (const QString& line : lines) {
        const std::string venue = line.section(u':', 0, 0).toStdString();
        const std::string symbol = line.section(u':', 1).section(u'=', 0, 0).toStdString();
        out.push_back(
            {venue, symbol, line.section(u'=', 1).toLongLong(), tw::marketName(venue, symbol)});
    }
    return out;
}

// One trade at 3000; `symbol` empty: a trade naming none.
QByteArray trade(const QByteArray& symbol, int size, double notional) {
    const QByteArray named = symbol.isEmpty() ? QByteArray() : R"("symbol":")" + symbol + R"(",)";
    return R"({"table":"trade","action":"insert","data":[{)" + named + R"("side":"Buy","size":)" +
           QByteArray::number(size) + R"(,"price":3000,"foreignNotional":)" +
           QByteArray::number(notional) + "}]}";
}

} // namespace

class TestBitmexMarkets : public QObject {
    Q_OBJECT

private slots:
    void rowsCount_data();
    void rowsCount();
};

void TestBitmexMarkets::rowsCount_data() {
    QTest::addColumn<QStringList>("followed");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("whales");
    QTest::addColumn<qint64>("bought"); // with the level weight
    QTest::addColumn<bool>("priced");
    QTest::addColumn<int>("gaugeSteps");

    const QStringList alone{"bitmex:XBTUSD=100000"};
    const QStringList besideBinance{"bitmex:XBTUSD=100000", "binance:BTCUSDT=1000000"};
    const QStringList twoBitmex{"bitmex:XBTUSD=100000", "bitmex:ETHUSD=50000"};

    // One market followed: every trade message counts for it.
    QTest::newRow("XBTUSD alone: an ETHUSD message counts, in contracts")
        << alone << trade("ETHUSD", 500000, 10) << 1 << qint64(500004) << true << 1;
    QTest::newRow("XBTUSD alone: a message naming no symbol")
        << alone << trade({}, 500000, 10) << 1 << qint64(500004) << true << 1;
    QTest::newRow("ETHUSD alone: an XBTUSD message counts for it, in contracts")
        << QStringList{"bitmex:ETHUSD=100000"} << trade("XBTUSD", 500000, 10) << 1 << qint64(500004)
        << true << 1;
    // Beside other markets, each message is its own market's.
    QTest::newRow("beside Binance: ETHUSD not followed counts for nothing")
        << besideBinance << trade("ETHUSD", 500000, 10) << 0 << qint64(0) << false << 0;
    QTest::newRow("beside Binance: XBTUSD counts, in contracts")
        << besideBinance << trade("XBTUSD", 500000, 10) << 1 << qint64(500004) << true << 1;
    QTest::newRow("beside Binance: no symbol is XBTUSD")
        << besideBinance << trade({}, 500000, 10) << 1 << qint64(500004) << true << 1;
    QTest::newRow("two BitMEX markets: SOLUSD not followed counts for nothing")
        << twoBitmex << trade("SOLUSD", 500000, 450000) << 0 << qint64(0) << false << 0;
    // Its price is not XBTUSD's, whose pane it is with all markets shown.
    QTest::newRow("two BitMEX markets: ETHUSD by its notional")
        << twoBitmex << trade("ETHUSD", 10, 450000) << 1 << qint64(450004) << false << 1;
}

void TestBitmexMarkets::rowsCount() {
    QFETCH(QStringList, followed);
    QFETCH(QByteArray, message);
    QFETCH(int, whales);
    QFETCH(qint64, bought);
    QFETCH(bool, priced);
    QFETCH(int, gaugeSteps);

    StreamFixture fx(nowhere());
    tw::RecordingPlatform platform;
    AnalyticsHarness form(platform);
    tw::TradePipeline pipeline(markets(followed), form.analytics, form, fx.view);
    fx.stream.setOrderSink(&pipeline);
    std::vector<std::string> bitmex;
    for (const tw::FollowedMarket& market : pipeline.markets())
        if (market.venue == "bitmex")
            bitmex.push_back(market.symbol);
    fx.stream.setMarketSymbols(std::move(bitmex));
    fx.view.captionShown = true;
    fx.view.marketPriceShown = true;

    fx.state.CanReceiveJson = true;
    fx.session().setReading(true);
    fx.session().deliverMessage({message.constData(), std::size_t(message.size())});
    QCOMPARE(form.WhaleIntensityBuy, whales);
    QCOMPARE(form.TotalPurchaseBuys, std::uint64_t(bought));
    QCOMPARE(fx.view.caption, priced ? QStringLiteral("3000") : QString());
    QCOMPARE(fx.state.LastMarketPrice, priced ? 3000 : 0);
    QCOMPARE(fx.view.gaugeSteps, gaugeSteps);
    // Read all the same: the connection is alive.
    QCOMPARE(fx.session().counters().tradeMessages, 1u);
    QCOMPARE(fx.session().counters().unreadable, 0u);
}

QTEST_GUILESS_MAIN(TestBitmexMarkets)
#include "tst_bitmex_markets.moc"
