// SPDX-License-Identifier: GPL-3.0-or-later
// The window with the markets of the settings: one market looks as it always
// has; several give the market chooser, an indicator per venue and the market
// column, and the chosen market alone moves the whale view.

#include "EventListModel.h"
#include "EventListView.h"
#include "FormFixture.h"
#include "StreamSession.h"
#include "TradePipeline.h"

#include <QTest>

using namespace tw::test;

namespace {

// The list is moved into the lambda, so the returned options own it and the caller's vector may go
// away. The markets are set on the config object; the settings text does not name them.
FormOptions withMarkets(std::vector<tw::MarketConfig> markets) {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    options.configure = [markets = std::move(markets)](tw::AppConfig& config) {
        config.markets = markets;
    };
    return options;
}

// The order fixes the indexes used below: XBTUSD is market 0 and ETHUSD market 1, one less than
// their places in the chooser, where "All markets" comes first.
const std::vector<tw::MarketConfig> TwoBitmexMarkets{{"bitmex", "XBTUSD", 100000},
                                                     {"bitmex", "ETHUSD", 50000}};

// Size and notional are set separately so a test can tell which of them counts. QByteArray::number
// writes a double with six significant digits: 450000 comes out as it is, a million would become
// 1e+06.
QByteArray trade(const char* symbol, int size, double notional) {
    return R"({"table":"trade","action":"insert","data":[{"symbol":")" + QByteArray(symbol) +
           R"(","side":"Buy","size":)" + QByteArray::number(size) + R"(,"price":3000,)" +
           R"("foreignNotional":)" + QByteArray::number(notional) + "}]}";
}

// Hands the message straight to the session without a network, so callers can check the counters
// on the next line.
void deliver(FormFixture& fx, const QByteArray& message) {
    fx->CanReceiveJson = true;
    fx->streamSession()->deliverMessage({message.constData(), std::size_t(message.size())});
}

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestMarketsWindow : public QObject {
    Q_OBJECT

private slots:
    void oneMarketLooksAsBefore();
    void severalMarketsOfferAChoice();
    void chosenMarketAloneCounts();
};

// The baseline for the other tests: four symbols in a disabled box, five columns, no indicator and
// no feeds.
void TestMarketsWindow::oneMarketLooksAsBefore() {
    FormFixture fx(withMarkets({{"bitmex", "XBTUSD", 100000}}));
    auto* box = fx.control<tw::TComboBox>("txtCOuples");
    QCOMPARE(items(box), (QStringList{"XBTUSD", "BCHUSD", "ETHUSD", "LTCUSD"}));
    QVERIFY(!box->isEnabled());
    QVERIFY(!fx->findChild<tw::TStatusPane*>(QStringLiteral("txtFeed_bitmex")));
    QCOMPARE(fx->eventList().columnCount(), 5);
    QVERIFY(fx->feeds().empty());
}

void TestMarketsWindow::severalMarketsOfferAChoice() {
    FormFixture fx(withMarkets(TwoBitmexMarkets));
    auto* box = fx.control<tw::TComboBox>("txtCOuples");
    QCOMPARE(items(box), (QStringList{"All markets", "BitMEX XBTUSD", "BitMEX ETHUSD"}));
    QVERIFY(box->isEnabled());
    QCOMPARE(fx->eventList().columnCount(), 6);
    QCOMPARE(fx->eventList().headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Market"));

    // Two markets share this indicator because both belong to BitMEX.
    auto* indicator = fx.control<tw::TStatusPane>("txtFeed_bitmex");
    QCOMPARE(indicator->caption(), QStringLiteral("BitMEX: off"));
    QCOMPARE(indicator->toolTip(), QStringLiteral("BitMEX: not connected"));
    QCOMPARE(indicator->accessibleDescription(), indicator->toolTip());

    // One subscription for both, and the box stays free to choose.
    fx->btnConnectClick(fx.control<QPushButton>("btnConnect"));
    // Both symbols go into one subscribe query, separated by a comma.
    QCOMPARE(fx->TradeCouple,
             QStringLiteral("wss://127.0.0.1/realtime?subscribe=trade:XBTUSD,trade:ETHUSD"));
    QVERIFY(!box->readOnly());
    // Called directly, so the caption is current at once. Either caption may follow, as the
    // attempt to connect may still be running or have failed already.
    fx->RefreshFeedIndicators();
    QVERIFY(indicator->caption() == QStringLiteral("BitMEX: connecting") ||
            indicator->caption() == QStringLiteral("BitMEX: retrying"));
}

void TestMarketsWindow::chosenMarketAloneCounts() {
    FormFixture fx(withMarkets(TwoBitmexMarkets));
    fx.control<tw::TCheckBox>("chkNotifications")->setChecked(true);
    auto* box = fx.control<tw::TComboBox>("txtCOuples");
    // Entry 2 of the box is market 1 of the pipeline, as "All markets" takes entry 0.
    box->setCurrentIndex(2); // BitMEX ETHUSD
    QCOMPARE(fx->pipeline().shownMarket(), std::optional<std::size_t>(1));

    // Far above XBTUSD's threshold of 100000, so it is left out for one reason: another market is
    // chosen.
    deliver(fx, trade("XBTUSD", 900000, 900000));
    QCOMPARE(fx->WhaleIntensityBuy, 0);
    // ETHUSD is valued by its notional against its own threshold.
    deliver(fx, trade("ETHUSD", 10, 40000));
    QCOMPARE(fx->WhaleIntensityBuy, 0);
    // The size is 10 as before and just the notional has grown, from 40000 to 450000, past the
    // threshold of 50000. So the notional decides.
    deliver(fx, trade("ETHUSD", 10, 450000));
    QCOMPARE(fx->WhaleIntensityBuy, 1);
    QCOMPARE(fx->TotalPurchaseBuys, 450000u + 4); // level 2's weight
    // The large XBTUSD trade raised no notification either, so the choice limits notifications as
    // well as the counters.
    QCOMPARE(fx.platform.notifications.size(), 1u);
    QVERIFY(fx.platform.notifications.back().text.endsWith(u" - BitMEX ETHUSD Buy 450000 "));

    box->setCurrentIndex(0); // all markets
    // The same message that was left out above now takes the count from 1 to 2.
    deliver(fx, trade("XBTUSD", 900000, 900000));
    QCOMPARE(fx->WhaleIntensityBuy, 2);
}

QTEST_MAIN(TestMarketsWindow)
#include "tst_markets_window.moc"
