// SPDX-License-Identifier: GPL-3.0-or-later
// The Markets page: its rows from the settings in use, the live state, and
// Save writing [markets] and putting it in use at once: against a loopback
// venue server, a market switched on connects, one switched off closes, and
// the contract box, the market column and the indicators follow.

#include "AppConfigFile.h"
#include "EventListModel.h"
#include "FormFixture.h"
#include "IniFile.h"
#include "MarketsPage.h"
#include "TestCertificates.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "VenueTestServer.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

using namespace tw::test;

namespace {

// Flattens the page's rows into one string each, such as "bitmex:XBTUSD on 100000", so a single
// comparison covers content and order. The first arg call fills %1 to %3 together and the second
// fills the remaining %4.
QStringList shown(const tw::MarketsPage& page) {
    QStringList out;
    for (const tw::MarketRow& r : page.rows())
        out << QStringLiteral("%1:%2 %3 %4")
                   .arg(r.venue, r.symbol, r.on ? QStringLiteral("on") : QStringLiteral("off"))
                   .arg(r.thresholdUsd);
    return out;
}

// Reads the settings file from disk again at every call, so a caller sees what Save has just
// written. A file that can't be opened gives an empty array, the same as an empty file.
QByteArray fileText(const FormFixture& fx) {
    QFile f(QString::fromStdString(fx.config.settingsPath.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies the entries in index order. The copy stays valid for comparison after the box has been
// refilled.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// With autoconnect=0 nothing connects until a test presses Connect itself, so the states checked
// before that don't depend on timing.
FormOptions noAutoconnect() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    return options;
}

} // namespace

// Each test builds its own window and opens the page through the Markets button. Those that save
// edit the table items directly, click Save, then check the file on disk, the config read back
// from it or the running window. Rows are addressed by number: 0 is BitMEX, 1 Binance, 4 Coinbase.
class TestMarketsPage : public QObject {
    Q_OBJECT

private slots:
    void rowsStartFromTheSettings();
    void saveWritesTheMarketsForTheNextStart();
    void editedSymbolSwitchesTheOldOneOff();
    void savedMarketsApplyAtOnce();
    void liquidationsAreSavedForTheNextStart();
    // Qt Test finds this slot by its name, the test's name plus _data, and calls the test once for
    // every row it adds. Renaming one without the other breaks the link.
    void thresholdsSaveOnlyWhenEveryRowReads_data();
    void thresholdsSaveOnlyWhenEveryRowReads();
};

// The settings name no market here, and the expected result is BitMEX XBTUSD on at 100000 with the
// other venues listed but off, each with a threshold ready.
void TestMarketsPage::rowsStartFromTheSettings() {
    FormFixture fx(noAutoconnect());
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    auto* page = fx.control<tw::MarketsPage>("TabMarkets");
    QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentWidget(), page);
    // The order matters as much as the values, since the other tests pick their rows by index.
    QCOMPARE(shown(*page),
             (QStringList{"bitmex:XBTUSD on 100000", "binance:BTCUSDT off 1000000",
                          "bybit:BTCUSDT off 1000000", "okx:BTC-USDT-SWAP off 1000000",
                          "coinbase:BTC-USD off 500000", "hyperliquid:BTC off 500000",
                          "bitget:BTCUSDT off 1000000", "deribit:BTC-PERPETUAL off 500000",
                          "krakenfutures:PF_XBTUSD off 250000"}));
    QTableWidget* table = page->table();
    // The table shows the display name, while rows() gives the key "bitmex" that is also used in
    // the settings file.
    QCOMPARE(table->item(0, tw::MarketsPage::VenueColumn)->text(), QStringLiteral("BitMEX"));
    // A market that is on but has no connection reads "not connected"; one that is switched off
    // reads "off" whatever the connection does.
    QCOMPARE(table->item(0, tw::MarketsPage::StateColumn)->text(), QStringLiteral("not connected"));
    QCOMPARE(table->item(1, tw::MarketsPage::StateColumn)->text(), QStringLiteral("off"));
    QCOMPARE(table->horizontalHeaderItem(tw::MarketsPage::ThresholdColumn)->text(),
             QStringLiteral("Threshold (USD)"));
    // Liquidations are off with the suggested threshold ready; Coinbase has none.
    QCOMPARE(table->horizontalHeaderItem(tw::MarketsPage::LiquidationColumn)->text(),
             QStringLiteral("Liquidations (USD)"));
    // The amount is filled in although the box is unticked, so ticking it is enough to switch
    // liquidations on. liquidationsAreSavedForTheNextStart relies on that for this row.
    QTableWidgetItem* liquidation = table->item(0, tw::MarketsPage::LiquidationColumn);
    QCOMPARE(liquidation->text(), QStringLiteral("100000"));
    QCOMPARE(liquidation->checkState(), Qt::Unchecked);
    QTableWidgetItem* none = table->item(4, tw::MarketsPage::LiquidationColumn);
    QCOMPARE(none->text(), QStringLiteral("none"));
    // The mask is non-zero if either flag is set, so this demands that the cell can be neither
    // ticked nor edited.
    QVERIFY(!(none->flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)));
    fx.control<QPushButton>("btnMarketsBack")->click();
    QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentIndex(), 1);
}

// Checks the saved text first and then what readAppConfig makes of it, so a change in the written
// form that the reader doesn't follow shows up here.
void TestMarketsPage::saveWritesTheMarketsForTheNextStart() {
    FormFixture fx(noAutoconnect());
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    auto* page = fx.control<tw::MarketsPage>("TabMarkets");
    QTableWidget* table = page->table();
    table->item(1, tw::MarketsPage::OnColumn)->setCheckState(Qt::Checked);
    table->item(1, tw::MarketsPage::ThresholdColumn)->setText(QStringLiteral("2000000"));
    table->item(4, tw::MarketsPage::OnColumn)->setCheckState(Qt::Checked);
    // An amount may be typed in short form; the file gets plain digits, 500000.
    table->item(4, tw::MarketsPage::ThresholdColumn)->setText(QStringLiteral("500k"));
    fx.control<QPushButton>("btnMarketsSave")->click();

    const QByteArray text = fileText(fx);
    QVERIFY2(text.startsWith("[default]\nautoconnect=0\n"), text.constData()); // untouched
    // One unbroken string is searched for, so it also proves that Bybit and OKX, which are off and
    // sit between Binance and Coinbase in the table, get no line.
    QVERIFY2(text.contains("[markets]\nbitmex:XBTUSD=100000\nbinance:BTCUSDT=2000000\n"
                           "coinbase:BTC-USD=500000\n"),
             text.constData());
    // Takes the saved text through the settings reader. The three markets are BitMEX, which was on
    // from the start, plus Binance and Coinbase; empty notes mean the reader had nothing to
    // report.
    const tw::AppConfig next = tw::readAppConfig(tw::IniFile::parse(text.toStdString()));
    QCOMPARE(next.markets.size(), 3u);
    QVERIFY(next.notes.isEmpty());
    QVERIFY(!text.contains("[liquidations]")); // none switched on: none written
    // In use at once: feeds for both, not connected before Connect is pressed.
    QCOMPARE(fx->feeds().size(), 2u);
    for (const auto& feed : fx->feeds())
        QCOMPARE(feed->status().state, tw::VenueFeed::State::Idle);
}

// The shown column holds the start of the message, not all of it, because the test compares with
// startsWith. A refused amount gets the same text again after "Not saved: ".
void TestMarketsPage::thresholdsSaveOnlyWhenEveryRowReads_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("saved"); // 0: refused, the file untouched
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("plain")   << "250000"  << qint64(250000)  << "BitMEX XBTUSD threshold: reads as $250,000";
    QTest::newRow("commas")  << "250,000" << qint64(250000)  << "BitMEX XBTUSD threshold: reads as $250,000";
    QTest::newRow("k")       << "250k"    << qint64(250000)  << "BitMEX XBTUSD threshold: reads as $250,000";
    // A fraction is allowed before the suffix: 1.5 times 1,000,000 is 1500000.
    QTest::newRow("M")       << "1.5M"    << qint64(1500000) << "BitMEX XBTUSD threshold: reads as $1,500,000";
    QTest::newRow("word")    << "lots"    << qint64(0)       << "BitMEX XBTUSD threshold: \"lots\" is not an amount";
    // Simply dropping the commas would give 250000, but the middle group has two digits, so the
    // amount is refused rather than guessed at.
    QTest::newRow("grouping") << "2,50,000" << qint64(0)     << "BitMEX XBTUSD threshold: \"2,50,000\": commas go";
    // Zero is a number but no threshold. In the file a 0 means switched off, as
    // editedSymbolSwitchesTheOldOneOff shows.
    QTest::newRow("zero")    << "0"       << qint64(0)       << "BitMEX XBTUSD threshold: \"0\": the amount must be above $0";
    // clang-format on
}

// Follows one typed amount through two stages: the label tells how it reads as soon as it is
// edited, and Save then either writes it or leaves everything as it was.
void TestMarketsPage::thresholdsSaveOnlyWhenEveryRowReads() {
    QFETCH(QString, typed);
    QFETCH(qint64, saved);
    // This local hides the helper function shown() for the rest of the test.
    QFETCH(QString, shown);
    FormFixture fx(noAutoconnect());
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    auto* page = fx.control<tw::MarketsPage>("TabMarkets");
    // Taken before the edit, so that a refused save can be compared with it byte for byte.
    const QByteArray before = fileText(fx);
    auto* reading = fx.control<QLabel>("lblMarketsReading");
    QVERIFY(reading->isHidden()); // the page as before until an amount is edited
    // The label is checked on the next line with no wait, so the page has to react within setText
    // itself.
    page->table()->item(0, tw::MarketsPage::ThresholdColumn)->setText(typed);
    QVERIFY(!reading->isHidden());
    QVERIFY2(reading->text().startsWith(shown), qPrintable(reading->text()));
    QCOMPARE(page->table()->item(0, tw::MarketsPage::ThresholdColumn)->toolTip().isEmpty(), false);
    fx.control<QPushButton>("btnMarketsSave")->click();
    const QByteArray after = fileText(fx);
    // A refusal has four signs: the file is the same, the page stays open, the label says why, and
    // the config in use still holds the threshold of 100000.
    if (saved == 0) {
        QCOMPARE(after, before);
        QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentWidget(), page);
        QVERIFY2(reading->text().startsWith(QStringLiteral("Not saved: ") + shown),
                 qPrintable(reading->text()));
        QCOMPARE(fx->config().markets.front().thresholdUsd, 100000);
    } else {
        // The newline ends the number. Without it, a wrongly saved 2500000 would also match
        // 250000.
        QVERIFY2(after.contains(QByteArray("bitmex:XBTUSD=" + QByteArray::number(saved) + "\n")),
                 after.constData());
    }
}

// Changing the symbol in a row replaces one market by another: ETHUSD takes over the row's
// threshold of 100000, and XBTUSD has to go off.
void TestMarketsPage::editedSymbolSwitchesTheOldOneOff() {
    FormFixture fx(noAutoconnect());
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    QTableWidget* table = fx.control<tw::MarketsPage>("TabMarkets")->table();
    table->item(0, tw::MarketsPage::SymbolColumn)->setText(QStringLiteral("ETHUSD"));
    fx.control<QPushButton>("btnMarketsSave")->click();
    // The file now has a line for both symbols, yet one market comes back, since the reader leaves
    // out an entry whose amount is 0.
    const tw::AppConfig next = tw::readAppConfig(tw::IniFile::parse(fileText(fx).toStdString()));
    QCOMPARE(next.markets.size(), 1u);
    QCOMPARE(next.markets.front(), (tw::MarketConfig{"bitmex", "ETHUSD", 100000}));
    QVERIFY(fileText(fx).contains("bitmex:XBTUSD=0\n"));
}

// Switches Binance on and off again in a running window. The window's state before the first save
// is the yardstick for its state after the second.
void TestMarketsPage::savedMarketsApplyAtOnce() {
    TestCertificates certs;
    QVERIFY2(certs.ok(), qPrintable(certs.error()));
    const auto identity = certs.server(QStringLiteral("venue"), QStringLiteral("localhost"),
                                       QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY2(identity, qPrintable(certs.error()));
    VenueTestServer binance(QStringLiteral("binance"), *identity);
    FormOptions options = noAutoconnect();
    // The lambda refers to binance and certs instead of copying them. Both are declared before
    // options and therefore outlive it; keep that order. It sends the Binance stream to the
    // loopback port and names the test's own CA file.
    options.configure = [&](tw::AppConfig& config) {
        config.venueStreams = {{"binance", "127.0.0.1", binance.port(), {}, certs.caFile()}};
    };
    FormFixture fx(options);
    fx.control<tw::TCheckBox>("chkNotifications")->setChecked(true);
    auto* box = fx.control<tw::TComboBox>("txtCOuples");
    // Kept to compare with after Binance is off again, so the old list must return with the same
    // entries in the same order.
    const QStringList textList = items(box);
    // Connect comes before the page is saved. That is why the new feed connects by itself here,
    // while in saveWritesTheMarketsForTheNextStart the feeds stay idle.
    fx->btnConnectClick(fx.control<QPushButton>("btnConnect"));

    // Binance switched on with a threshold of its own: it connects at once.
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    QTableWidget* table = fx.control<tw::MarketsPage>("TabMarkets")->table();
    table->item(1, tw::MarketsPage::OnColumn)->setCheckState(Qt::Checked);
    table->item(1, tw::MarketsPage::ThresholdColumn)->setText(QStringLiteral("2000000"));
    fx.control<QPushButton>("btnMarketsSave")->click();
    QCOMPARE(fx->feeds().size(), 1u);
    // Connecting and subscribing run through the event loop, so this polls, for up to 30 seconds,
    // instead of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(binance.subscribed, 30000);
    QCOMPARE(items(box), (QStringList{"All markets", "BitMEX XBTUSD", "Binance BTCUSDT"}));
    // With several markets the box chooses what is shown, so it has to stay usable while
    // connected.
    QVERIFY(box->isEnabled() && !box->readOnly());
    QCOMPARE(fx->eventList().columnCount(), 6);
    // BitMEX gets an indicator too, though it has no entry in feeds().
    QVERIFY(fx->findChild<tw::TStatusPane*>(QStringLiteral("txtFeed_bitmex")));
    auto* indicator = fx.control<tw::TStatusPane>("txtFeed_binance");
    QTRY_COMPARE_WITH_TIMEOUT(indicator->caption(), QStringLiteral("Binance: live"), 30000);
    QVERIFY(indicator->toolTip().startsWith(u"Binance: live, "));

    // Sides differ, or two frames of one millisecond would be one order.
    binance.sendTrade(tw::TakerSide::Sell, 1500000); // below its threshold
    // Exactly at the threshold, so this also proves that a trade equal to it counts.
    binance.sendTrade(tw::TakerSide::Buy, 2000000);
    QTRY_COMPARE_WITH_TIMEOUT(fx->WhaleIntensityBuy, 1, 30000);
    // The sale was sent first on the same connection, so by the time the purchase has been counted
    // the sale has been dealt with, and zero means it was left out, not that it is late.
    QCOMPARE(fx->WhaleIntensitySale, 0);
    QCOMPARE(fx.platform.notifications.size(), 1u);
    QVERIFY2(fx.platform.notifications.back().text.endsWith(u" - Binance BTCUSDT Buy 2000000 "),
             qPrintable(fx.platform.notifications.back().text));

    // Switched off again, XBTUSD with a lower threshold: the window is as it was.
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    // The table pointer from the first visit is used again: the page and its table outlive a save.
    table->item(1, tw::MarketsPage::OnColumn)->setCheckState(Qt::Unchecked);
    table->item(0, tw::MarketsPage::ThresholdColumn)->setText(QStringLiteral("50000"));
    fx.control<QPushButton>("btnMarketsSave")->click();
    // The feed is gone from the window when the click returns, but the server learns of the closed
    // connection through the event loop, hence the polling below.
    QVERIFY(fx->feeds().empty());
    QTRY_VERIFY_WITH_TIMEOUT(!binance.connected(), 30000);
    QCOMPARE(items(box), textList);
    QCOMPARE(box->currentText(), QStringLiteral("XBTUSD"));
    QVERIFY(!box->isEnabled());
    QCOMPARE(fx->eventList().columnCount(), 5);
    // findChild also finds hidden widgets, so hiding the indicators would not pass; they have to
    // be out of the window's object tree by now.
    QVERIFY(!fx->findChild<tw::TStatusPane*>(QStringLiteral("txtFeed_bitmex")));
    QVERIFY(!fx->findChild<tw::TStatusPane*>(QStringLiteral("txtFeed_binance")));
    QCOMPARE(fx->pipeline().markets().size(), 1u);
    // The lower threshold is already in the running pipeline, not just in the file.
    QCOMPARE(fx->pipeline().markets().front().thresholdUsd, 50000);
    QVERIFY(!fx->pipeline().severalMarkets());
}

// Covers the liquidation column from the settings to the page and back to the file. A
// liquidationUsd of 0 stands for off.
void TestMarketsPage::liquidationsAreSavedForTheNextStart() {
    FormOptions options;
    // The same amounts are given in the file's text and, below, in the config object, so the page
    // and the file start out in agreement.
    options.iniText = "[markets]\nbitmex:XBTUSD=100000\nbinance:BTCUSDT=1000000\n"
                      "[liquidations]\nbinance:BTCUSDT=250000\n";
    options.configure = [](tw::AppConfig& config) {
        config.markets = {{"bitmex", "XBTUSD", 100000}, {"binance", "BTCUSDT", 1000000}};
        config.liquidations = {{"binance", "BTCUSDT", 250000}};
    };
    FormFixture fx(options);
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    auto* page = fx.control<tw::MarketsPage>("TabMarkets");
    QTableWidget* table = page->table();
    QTableWidgetItem* binance = table->item(1, tw::MarketsPage::LiquidationColumn);
    QCOMPARE(binance->text(), QStringLiteral("250000"));
    QCOMPARE(binance->checkState(), Qt::Checked);

    // XBTUSD's switched on at the suggested amount, Binance's off; a typo keeps the amount.
    table->item(0, tw::MarketsPage::LiquidationColumn)->setCheckState(Qt::Checked);
    binance->setText(QStringLiteral("lots"));
    QCOMPARE(page->rows()[1].liquidationUsd, 250000);
    binance->setCheckState(Qt::Unchecked);
    // Unticking gives 0 whatever amount the row held before.
    QCOMPARE(page->rows()[1].liquidationUsd, 0);
    fx.control<QPushButton>("btnMarketsSave")->click();

    const QByteArray text = fileText(fx);
    // Binance's line keeps its place and turns to 0, and the new key follows it, so the order here
    // differs from that of the table's rows.
    QVERIFY2(text.contains("[liquidations]\nbinance:BTCUSDT=0\nbitmex:XBTUSD=100000\n"),
             text.constData());
    const tw::AppConfig next = tw::readAppConfig(tw::IniFile::parse(text.toStdString()));
    // The entry with 0 is dropped on reading, which leaves BitMEX alone.
    QCOMPARE(next.liquidations, (std::vector<tw::MarketConfig>{{"bitmex", "XBTUSD", 100000}}));
    QVERIFY(next.notes.isEmpty());

    // The page shows what was saved.
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    QCOMPARE(table->item(0, tw::MarketsPage::LiquidationColumn)->checkState(), Qt::Checked);
    QCOMPARE(table->item(1, tw::MarketsPage::LiquidationColumn)->checkState(), Qt::Unchecked);
}

// Supplies main() with an application object and runs the slots. The moc include after it is
// needed because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestMarketsPage)
#include "tst_markets_page.moc"
