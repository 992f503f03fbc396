// SPDX-License-Identifier: GPL-3.0-or-later
// Which asset each venue's markets belong to: the markets of one asset on
// every venue read the same, and other assets stay apart.

#include "VenueList.h"

#include <QTest>

using namespace tw::venues;

// Checks that market names written in each venue's own way are reduced to one common asset name,
// so that XBTUSD, BTC-USDT-SWAP and PF_XBTUSD all read BTC. The table feeds a venue and a symbol
// to a fresh adapter and compares the answer of its baseAsset(). A second check needs no table: it
// walks the venue list itself and asks about the default market of each entry.
class TestBaseAsset : public QObject {
    Q_OBJECT

private slots:
    void venueMarkets_data();
    void venueMarkets();
    void everyDefaultMarketIsBitcoin();
};

void TestBaseAsset::venueMarkets_data() {
    QTest::addColumn<QString>("venue");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("asset");
    // clang-format off
    QTest::newRow("bitmex XBTUSD")         << "bitmex"   << "XBTUSD"        << "BTC";
    QTest::newRow("bitmex XBTUSDT")        << "bitmex"   << "XBTUSDT"       << "BTC";
    QTest::newRow("bitmex ETHUSD")         << "bitmex"   << "ETHUSD"        << "ETH";
    // There is no quote to cut here: H25 is the delivery month and year, and the remaining XBT
    // still has to become BTC.
    QTest::newRow("bitmex dated future")   << "bitmex"   << "XBTH25"        << "BTC";
    QTest::newRow("bitmex ETH future")     << "bitmex"   << "ETHZ24"        << "ETH";
    QTest::newRow("bitmex SOLUSDT")        << "bitmex"   << "SOLUSDT"       << "SOL";
    QTest::newRow("binance BTCUSDT")       << "binance"  << "BTCUSDT"       << "BTC";
    QTest::newRow("binance lower case")    << "binance"  << "btcusdt"       << "BTC";
    QTest::newRow("binance ETHUSDT")       << "binance"  << "ETHUSDT"       << "ETH";
    QTest::newRow("binance USDC")          << "binance"  << "BTCUSDC"       << "BTC";
    // The whole quote has to go: cutting only USD would leave BTCFD here, and ETHB in the BUSD
    // row.
    QTest::newRow("binance FDUSD")         << "binance"  << "BTCFDUSD"      << "BTC";
    QTest::newRow("binance BUSD")          << "binance"  << "ETHBUSD"       << "ETH";
    // The leading 1000 is the number of coins a contract counts in, not part of the coin's name.
    QTest::newRow("binance multiplier")    << "binance"  << "1000PEPEUSDT"  << "PEPE";
    QTest::newRow("binance delivery")      << "binance"  << "BTCUSD_PERP"   << "BTC";
    QTest::newRow("bybit BTCUSDT")         << "bybit"    << "BTCUSDT"       << "BTC";
    QTest::newRow("bybit BTCPERP")         << "bybit"    << "BTCPERP"       << "BTC";
    QTest::newRow("bybit inverse")         << "bybit"    << "ETHUSD"        << "ETH";
    // The full multiplier must be taken off; removing just 1000 would leave 000MOG.
    QTest::newRow("bybit million")         << "bybit"    << "1000000MOGUSDT" << "MOG";
    QTest::newRow("okx swap")              << "okx"      << "BTC-USDT-SWAP" << "BTC";
    QTest::newRow("okx inverse swap")      << "okx"      << "BTC-USD-SWAP"  << "BTC";
    QTest::newRow("okx ETH")               << "okx"      << "ETH-USDT-SWAP" << "ETH";
    QTest::newRow("coinbase BTC-USD")      << "coinbase" << "BTC-USD"       << "BTC";
    QTest::newRow("coinbase ETH-USD")      << "coinbase" << "ETH-USD"       << "ETH";
    QTest::newRow("kraken perpetual")      << "krakenfutures" << "PF_XBTUSD"     << "BTC";
    QTest::newRow("kraken inverse")        << "krakenfutures" << "PI_ETHUSD"     << "ETH";
    // Three parts are dropped around XBT: the FI_ prefix, the USD quote and the _250328 date.
    QTest::newRow("kraken dated")          << "krakenfutures" << "FI_XBTUSD_250328" << "BTC";
    QTest::newRow("deribit perpetual")     << "deribit"  << "BTC-PERPETUAL" << "BTC";
    QTest::newRow("deribit ETH")           << "deribit"  << "ETH-PERPETUAL" << "ETH";
    QTest::newRow("hyperliquid coin")      << "hyperliquid" << "BTC"        << "BTC";
    QTest::newRow("bitget BTCUSDT")        << "bitget"   << "BTCUSDT"       << "BTC";
    // Not shortened: a coin named like a multiplier, a quote alone, no quote.
    QTest::newRow("digits kept")           << "binance"  << "1INCHUSDT"     << "1INCH";
    // Cutting the quote would leave an empty asset, so the name stays whole.
    QTest::newRow("quote alone")           << "binance"  << "USDT"          << "USDT";
    // BTC is not treated as a quote, so this market is kept apart from both ETH and BTC.
    QTest::newRow("no quote")              << "binance"  << "ETHBTC"        << "ETHBTC";
    // clang-format on
}

void TestBaseAsset::venueMarkets() {
    QFETCH(QString, venue);
    QFETCH(QString, symbol);
    QFETCH(QString, asset);
    const auto adapter = makeAdapter(venue.toStdString());
    // makeAdapter() gives null for a venue name it does not know, so a misspelt row fails here
    // instead of crashing on the next line.
    QVERIFY(adapter);
    QCOMPARE(QString::fromStdString(adapter->baseAsset(symbol.toStdString())), asset);
}

// The list supplies the venues, so one added to it is covered without a new row, and its default
// market must then read BTC.
void TestBaseAsset::everyDefaultMarketIsBitcoin() {
    for (const VenueEntry& entry : venueList()) {
        const auto adapter = entry.make();
        QCOMPARE(adapter->baseAsset(adapter->defaultSymbol()), std::string("BTC"));
    }
}

QTEST_APPLESS_MAIN(TestBaseAsset)
#include "tst_base_asset.moc"
