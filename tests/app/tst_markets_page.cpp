// The Markets page: its rows from the settings in use, the live state, and
// Save writing [markets] so that the next start follows what was chosen.

#include "AppConfigFile.h"
#include "FormFixture.h"
#include "IniFile.h"
#include "MarketsPage.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

using namespace tw::test;

namespace {

QStringList shown(const tw::MarketsPage& page) {
    QStringList out;
    for (const tw::MarketRow& r : page.rows())
        out << QStringLiteral("%1:%2 %3 %4")
                   .arg(r.venue, r.symbol, r.on ? QStringLiteral("on") : QStringLiteral("off"))
                   .arg(r.thresholdUsd);
    return out;
}

QByteArray fileText(const FormFixture& fx) {
    QFile f(QString::fromStdString(fx.config.settingsPath.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FormOptions noAutoconnect() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    return options;
}

} // namespace

class TestMarketsPage : public QObject {
    Q_OBJECT

private slots:
    void rowsStartFromTheSettings();
    void saveWritesTheMarketsForTheNextStart();
    void editedSymbolSwitchesTheOldOneOff();
};

void TestMarketsPage::rowsStartFromTheSettings() {
    FormFixture fx(noAutoconnect());
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    auto* page = fx.control<tw::MarketsPage>("TabMarkets");
    QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentWidget(), page);
    QCOMPARE(shown(*page),
             (QStringList{"bitmex:XBTUSD on 100000", "binance:BTCUSDT off 1000000",
                          "bybit:BTCUSDT off 1000000", "okx:BTC-USDT-SWAP off 1000000",
                          "coinbase:BTC-USD off 500000"}));
    QTableWidget* table = page->table();
    QCOMPARE(table->item(0, tw::MarketsPage::VenueColumn)->text(), QStringLiteral("BitMEX"));
    QCOMPARE(table->item(0, tw::MarketsPage::StateColumn)->text(), QStringLiteral("not connected"));
    QCOMPARE(table->item(1, tw::MarketsPage::StateColumn)->text(), QStringLiteral("off"));
    QCOMPARE(table->horizontalHeaderItem(tw::MarketsPage::ThresholdColumn)->text(),
             QStringLiteral("Threshold (USD)"));
    fx.control<QPushButton>("btnMarketsBack")->click();
    QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentIndex(), 1);
}

void TestMarketsPage::saveWritesTheMarketsForTheNextStart() {
    FormFixture fx(noAutoconnect());
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    auto* page = fx.control<tw::MarketsPage>("TabMarkets");
    QTableWidget* table = page->table();
    table->item(1, tw::MarketsPage::OnColumn)->setCheckState(Qt::Checked);
    table->item(1, tw::MarketsPage::ThresholdColumn)->setText(QStringLiteral("2000000"));
    table->item(4, tw::MarketsPage::OnColumn)->setCheckState(Qt::Checked);
    table->item(4, tw::MarketsPage::ThresholdColumn)
        ->setText(QStringLiteral("lots")); // kept: 500000
    fx.control<QPushButton>("btnMarketsSave")->click();

    const QByteArray text = fileText(fx);
    QVERIFY2(text.startsWith("[default]\nautoconnect=0\n"), text.constData()); // untouched
    QVERIFY2(text.contains("[markets]\nbitmex:XBTUSD=100000\nbinance:BTCUSDT=2000000\n"
                           "coinbase:BTC-USD=500000\n"),
             text.constData());
    const tw::AppConfig next = tw::readAppConfig(tw::IniFile::parse(text.toStdString()));
    QCOMPARE(next.markets.size(), 3u);
    QVERIFY(next.notes.isEmpty());
    // Nothing changes before the next start.
    QVERIFY(fx->feeds().empty());
}

void TestMarketsPage::editedSymbolSwitchesTheOldOneOff() {
    FormFixture fx(noAutoconnect());
    fx->btnMarketsClick(fx.control<QPushButton>("btnMarkets"));
    QTableWidget* table = fx.control<tw::MarketsPage>("TabMarkets")->table();
    table->item(0, tw::MarketsPage::SymbolColumn)->setText(QStringLiteral("ETHUSD"));
    fx.control<QPushButton>("btnMarketsSave")->click();
    const tw::AppConfig next = tw::readAppConfig(tw::IniFile::parse(fileText(fx).toStdString()));
    QCOMPARE(next.markets.size(), 1u);
    QCOMPARE(next.markets.front(), (tw::MarketConfig{"bitmex", "ETHUSD", 100000}));
    QVERIFY(fileText(fx).contains("bitmex:XBTUSD=0\n"));
}

QTEST_MAIN(TestMarketsPage)
#include "tst_markets_page.moc"
