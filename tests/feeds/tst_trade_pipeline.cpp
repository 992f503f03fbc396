// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertEvent.h"
#include "AnalyticsFixture.h"
#include "MessageText.h"
#include "NumberFormat.h"
#include "TradePipeline.h"

#include <QTest>

using namespace tw::test;

using namespace Qt::StringLiterals;

namespace {

// What the pipeline shows for venues that do not show their own price.
struct PriceView final : tw::StreamView {
    QStringList captions;
    std::vector<std::int64_t> prices;
    QStringList copied;

    QString contractSymbol() const override { return QStringLiteral("XBTUSD"); }
    // The price switches are all on and ReplayStandsIn is off, so a test that finds a caption,
    // price or copy missing knows the pipeline held it back and not this view.
    bool showPriceInCaption() const override { return true; }
    bool displayMarketPrice() const override { return true; }
    bool autoCopyOn() const override { return true; }
    bool ReplayStandsIn() const override { return false; }
    void setContractReadOnly(bool) override {}
    void setConnectEnabled(QObject*, bool) override {}
    void AddEventRow(const QString&, const QStringList&) override {}
    void showCaptionPrice(std::string_view text) override {
        // The text is copied with its explicit size, because a string_view need not end in a null
        // and its characters need not outlive the call.
        captions << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    void showMarketPrice(std::int64_t price) override { prices.push_back(price); }
    void FirstTradeGaugeStep(const QString&) override {}
    void AutoCopyPrice(const QString& side, const QString& price) override {
        copied << side + u' ' + price;
    }
};

tw::FollowedMarket market(const char* venue, const char* symbol, std::int64_t threshold,
                          const char* name) {
    return {venue, symbol, threshold, QString::fromLatin1(name)};
}

// Builds the one order a test feeds in. The price stays 0 in tests that look at sizes and names
// alone; the price tests pass their own.
tw::TakerOrder order(const char* venue, const char* symbol, tw::TakerSide side, double usd,
                     double price = 0) {
    tw::TakerOrder o;
    o.venue = venue;
    o.symbol = symbol;
    o.side = side;
    o.usd = usd;
    o.price = price;
    return o;
}

const std::vector<tw::FollowedMarket> BitmexAlone{
    market("bitmex", "XBTUSD", 100000, "BitMEX XBTUSD")};
// The order of the entries matters: BitMEX at index 0 is the lead market whose price the pane
// follows, and Binance is the index 1 that tests pass to showMarket(). The thresholds differ
// tenfold, so using the wrong market's threshold shows up.
const std::vector<tw::FollowedMarket> TwoMarkets{
    market("bitmex", "XBTUSD", 100000, "BitMEX XBTUSD"),
    market("binance", "BTCUSDT", 1000000, "Binance BTCUSDT")};

// Puts a real pipeline in front of the analysis, with a recording platform and view around it. The
// locale is fixed so that expected texts such as "$150,000" do not depend on the machine, and
// notifications are switched on because several tests read them back.
struct Harness {
    explicit Harness(std::vector<tw::FollowedMarket> markets)
        : form(platform), pipeline(std::move(markets), form.analytics, form, view) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        form.chkNotifications->setChecked(true);
    }
    // The members are built in this order and destroyed in reverse. The form takes the platform,
    // and the pipeline takes the form, its analytics and the view, so the pipeline must stay last.
    tw::RecordingPlatform platform;
    AnalyticsHarness form;
    PriceView view;
    tw::TradePipeline pipeline;
};

// Keeps a copy of each event, so a test can look at it after the pipeline call has returned.
struct RecordedAlerts final : tw::AlertEventSink {
    std::vector<tw::AlertEvent> events;
    void alertEvent(const tw::AlertEvent& event) override { events.push_back(event); }
};

} // namespace

class TestTradePipeline : public QObject {
    Q_OBJECT

private slots:
    void threshold_data();
    void threshold();
    void marketsAreNamedOnlyWhenSeveral();
    void chosenMarketRestrictsTheView();
    void priceOfTheLeadMarketShows();
    void summaryNamesTheWindowsMarkets();
    void forwardedWhaleNamesItsMarket_data();
    void forwardedWhaleNamesItsMarket();
};

// Each row is one buy order with the whale count and buy total it must leave. Rows sit just below,
// on and far above a threshold, and on markets that match only by venue or only by symbol.
void TestTradePipeline::threshold_data() {
    QTest::addColumn<QByteArray>("venue");
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<double>("usd");
    QTest::addColumn<int>("whales");
    QTest::addColumn<qint64>("buyTotal"); // with the level weight, 2 x level

    QTest::newRow("XBTUSD 99999") << QByteArray("bitmex") << QByteArray("XBTUSD") << 99999.0 << 0
                                  << qint64(0);
    // The threshold itself already counts. The total is the size plus twice the level: 100000 + 2
    // x 1 = 100002.
    QTest::newRow("XBTUSD 100000")
        << QByteArray("bitmex") << QByteArray("XBTUSD") << 100000.0 << 1 << qint64(100002);
    // 999999.4 rounds to 999999, one short of the threshold, while the 999999.5 of the next row
    // rounds to 1000000 and counts. Its total of 1000006 is 1000000 + 2 x 3, so level 3.
    QTest::newRow("Binance just short")
        << QByteArray("binance") << QByteArray("BTCUSDT") << 999999.4 << 0 << qint64(0);
    QTest::newRow("Binance rounds up to its threshold")
        << QByteArray("binance") << QByteArray("BTCUSDT") << 999999.5 << 1 << qint64(1000006);
    QTest::newRow("Binance 1000000")
        << QByteArray("binance") << QByteArray("BTCUSDT") << 1000000.0 << 1 << qint64(1000006);
    QTest::newRow("Binance at XBTUSD's threshold")
        << QByteArray("binance") << QByteArray("BTCUSDT") << 100000.0 << 0 << qint64(0);
    // BTCUSDT is followed, but on Binance only: venue and symbol must both match, however large
    // the order is.
    QTest::newRow("market not followed")
        << QByteArray("bybit") << QByteArray("BTCUSDT") << 5000000.0 << 0 << qint64(0);
    QTest::newRow("symbol not followed")
        << QByteArray("binance") << QByteArray("ETHUSDT") << 5000000.0 << 0 << qint64(0);
}

void TestTradePipeline::threshold() {
    QFETCH(QByteArray, venue);
    QFETCH(QByteArray, symbol);
    QFETCH(double, usd);
    QFETCH(int, whales);
    QFETCH(qint64, buyTotal);

    Harness fx(TwoMarkets);
    fx.pipeline.takerOrder(order(venue.constData(), symbol.constData(), tw::TakerSide::Buy, usd));
    QCOMPARE(fx.form.WhaleIntensityBuy, whales);
    // The counter's timer may start only with an order that counted; a rejected one must leave it
    // idle.
    QCOMPARE(fx.form.PurchaseCounter->isActive(), whales > 0);
    QCOMPARE(fx.form.TotalPurchaseBuys, std::uint64_t(buyTotal));
}

// Sends one whale through a single-market and a two-market pipeline, each in a block of its own so
// that the second starts with no notifications.
void TestTradePipeline::marketsAreNamedOnlyWhenSeveral() {
    {
        Harness fx(BitmexAlone);
        fx.pipeline.takerOrder(order("bitmex", "XBTUSD", tw::TakerSide::Buy, 500000));
        QCOMPARE(fx.platform.notifications.size(), 1u);
        // The text opens with the time of the run, so only its end can be compared. That end
        // includes a trailing space.
        const QString text = fx.platform.notifications.back().text;
        // The single-market form: "<time> - Buy 500000 ".
        QVERIFY2(text.endsWith(u" - Buy 500000 "), qPrintable(text));
        QVERIFY(!text.contains(u"BitMEX"));
    }
    {
        Harness fx(TwoMarkets);
        fx.pipeline.takerOrder(order("binance", "BTCUSDT", tw::TakerSide::Sell, 1500000));
        QCOMPARE(fx.platform.notifications.size(), 1u);
        const QString text = fx.platform.notifications.back().text;
        QVERIFY2(text.endsWith(u" - Binance BTCUSDT Sell 1500000 "), qPrintable(text));
    }
}

void TestTradePipeline::chosenMarketRestrictsTheView() {
    Harness fx(TwoMarkets);
    fx.pipeline.showMarket(1); // Binance BTCUSDT
    QVERIFY(!fx.pipeline.countsOrdersOf("bitmex", "XBTUSD"));
    QVERIFY(!fx.pipeline.showsPriceOf("bitmex", "XBTUSD"));
    // 500000 is well above BitMEX's threshold of 100000, so only the choice of Binance can keep
    // this order from counting.
    fx.pipeline.takerOrder(order("bitmex", "XBTUSD", tw::TakerSide::Buy, 500000, 60000));
    QCOMPARE(fx.form.WhaleIntensityBuy, 0);
    fx.pipeline.takerOrder(order("binance", "BTCUSDT", tw::TakerSide::Buy, 2000000, 60010.5));
    QCOMPARE(fx.form.WhaleIntensityBuy, 1);
    // A single caption also proves that the BitMEX order's 60000 was never shown.
    QCOMPARE(fx.view.captions, QStringList{QStringLiteral("60010.5")});

    fx.pipeline.showMarket(std::nullopt); // all markets again
    // A sell this time: the sale count starts at zero, so the 1 below can only come from this
    // order.
    fx.pipeline.takerOrder(order("bitmex", "XBTUSD", tw::TakerSide::Sell, 500000, 60000));
    QCOMPARE(fx.form.WhaleIntensitySale, 1);
}

// Orders of 10 USD are far below both thresholds, so they carry a price and nothing else. The same
// Binance market is tried before and after it is chosen.
void TestTradePipeline::priceOfTheLeadMarketShows() {
    Harness fx(TwoMarkets);
    // With all markets, the pane stays with the first market: BitMEX shows its own.
    fx.pipeline.takerOrder(order("binance", "BTCUSDT", tw::TakerSide::Buy, 10, 60001));
    QVERIFY(fx.view.captions.isEmpty());
    QVERIFY(fx.pipeline.showsPriceOf("bitmex", "XBTUSD"));

    fx.pipeline.showMarket(1);
    fx.pipeline.takerOrder(order("binance", "BTCUSDT", tw::TakerSide::Sell, 10, 60002.5));
    QCOMPARE(fx.view.captions, QStringList{QStringLiteral("60002.5")});
    // The whole-number price rounds 60002.5 to the even 60002, where rounding half up would give
    // 60003. The caption and the copied text keep the fraction.
    QCOMPARE(fx.view.prices, std::vector<std::int64_t>{60002}); // half to even
    QCOMPARE(fx.form.LastMarketPrice, 60002);
    QCOMPARE(fx.view.copied, QStringList{QStringLiteral("Sell 60002.5")});
}

// Three buys on two markets join one run, and the row that closes it must name both markets.
void TestTradePipeline::summaryNamesTheWindowsMarkets() {
    Harness fx(TwoMarkets);
    fx.form.rows.setMarketColumn(true); // as the window does with several markets
    fx.pipeline.takerOrder(order("binance", "BTCUSDT", tw::TakerSide::Buy, 1500000));
    fx.pipeline.takerOrder(order("bitmex", "XBTUSD", tw::TakerSide::Buy, 200000));
    fx.pipeline.takerOrder(order("binance", "BTCUSDT", tw::TakerSide::Buy, 1200000));
    // The timer's handler is called directly, so the run ends after nine ticks without waiting for
    // real time to pass.
    for (int tick = 0; tick < 9; ++tick)
        fx.form.PurchaseCounterTimer(fx.form.PurchaseCounter);
    QCOMPARE(fx.form.rows.count(), 1);
    const QStringList subItems = fx.form.rows.row(0).subItems;
    QCOMPARE(subItems.size(), 5);
    // Binance traded twice but is named once, and it comes before BitMEX although BitMEX is first
    // in the list of followed markets.
    QCOMPARE(subItems.back(), QStringLiteral("Binance BTCUSDT, BitMEX XBTUSD"));
}

void TestTradePipeline::forwardedWhaleNamesItsMarket_data() {
    QTest::addColumn<bool>("several");
    QTest::addColumn<QString>("market");
    QTest::addColumn<QString>("line");
    // With one market the event carries the bare symbol; with several it carries the full display
    // name.
    QTest::newRow("one market") << false << u"XBTUSD"_s
                                << u"UTC Whale Buy $150,000 on XBTUSD, level 1"_s;
    QTest::newRow("several markets")
        << true << u"BitMEX XBTUSD"_s << u"UTC Whale Buy $150,000 on BitMEX XBTUSD, level 1"_s;
}

// A forwarded line is read on a phone, without the window: it names the
// market even when only one is followed (the window's rows do not).
void TestTradePipeline::forwardedWhaleNamesItsMarket() {
    QFETCH(bool, several);
    QFETCH(QString, market);
    QFETCH(QString, line);
    Harness fx(several ? TwoMarkets : BitmexAlone);
    RecordedAlerts forwarded;
    fx.form.analytics.setAlertSink(&forwarded);
    fx.pipeline.takerOrder(order("bitmex", "XBTUSD", tw::TakerSide::Buy, 150000));
    QCOMPARE(forwarded.events.size(), std::size_t(1));
    QCOMPARE(forwarded.events[0].market, market);
    QVERIFY2(tw::forwarding::messageLine(forwarded.events[0]).endsWith(line),
             qPrintable(tw::forwarding::messageLine(forwarded.events[0])));
    // Notifications keep their single-market form.
    if (!several)
        for (const auto& notification : fx.platform.notifications)
            QVERIFY(!notification.text.contains(u"XBTUSD"));
    // The sink is declared after the harness and so is destroyed before it. Detaching it here
    // keeps the analytics from holding a pointer to an object that is gone.
    fx.form.analytics.setAlertSink(nullptr);
}

QTEST_GUILESS_MAIN(TestTradePipeline)
#include "tst_trade_pipeline.moc"
