// SPDX-License-Identifier: GPL-3.0-or-later
#include "VenueList.h"

#include <QTest>
#include <set>

using namespace tw::venues;

// Checks the venue registry and the adapters built from it, without any network traffic. One test
// walks the whole list and holds each entry to the same rules, another feeds the factory ids it
// must refuse, and the last compares default thresholds with a table. Qt Test runs the _data slot
// first, then calls defaultThresholds once per row. The tests share no state, so their order is
// free.
class TestVenueList : public QObject {
    Q_OBJECT

private slots:
    void everyEntryMakesItsAdapter();
    void unknownIdsMakeNothing();
    void defaultThresholds_data();
    void defaultThresholds();
};

void TestVenueList::everyEntryMakesItsAdapter() {
    std::set<std::string_view> ids;
    for (const VenueEntry& entry : venueList()) {
        const auto adapter = makeAdapter(entry.id);
        QVERIFY2(adapter, entry.id.data());
        QCOMPARE(adapter->id(), entry.id);
        // insert() reports false for an id already in the set, so a duplicate entry fails here.
        QVERIFY(ids.insert(entry.id).second);
        QVERIFY(!adapter->name().empty());
        const Endpoint endpoint = adapter->defaultEndpoint();
        QVERIFY(!endpoint.host.empty());
        QVERIFY(endpoint.path.starts_with('/'));
        const std::string symbol = adapter->defaultSymbol();
        // The one local symbol is passed as a one-element range; the target may add to the
        // endpoint path but must contain it.
        QVERIFY(adapter->upgradeTarget(endpoint, {&symbol, 1}).find(endpoint.path) !=
                std::string::npos);
        // Something must reach the venue or come from it well inside the silence limit.
        const KeepAlive keepAlive = adapter->keepAlive();
        QVERIFY(keepAlive.silenceLimitMs > 0);
        // A ping interval of 0 also passes, since only the upper bound is checked.
        QVERIFY(keepAlive.pingIntervalMs < keepAlive.silenceLimitMs);
        QVERIFY(adapter->defaultThresholdUsd() > 0);
    }
    // Guards against an entry being dropped, which the loop above could not notice; extra venues
    // are allowed.
    for (const std::string_view id : {"binance", "bybit", "okx", "coinbase", "hyperliquid",
                                      "bitget", "deribit", "krakenfutures"})
        QVERIFY2(ids.count(id), id.data());
}

void TestVenueList::unknownIdsMakeNothing() {
    // Ids match whole and case-sensitively: "kraken" is only a prefix of "krakenfutures".
    QVERIFY(!makeAdapter("kraken"));
    QVERIFY(!makeAdapter(""));
    QVERIFY(!makeAdapter("Binance"));
}

void TestVenueList::defaultThresholds_data() {
    QTest::addColumn<QByteArray>("venue");
    // QFETCH must name exactly this column type, or the test aborts.
    QTest::addColumn<qint64>("thresholdUsd");
    QTest::newRow("BitMEX") << QByteArray("bitmex") << qint64(100000);
    QTest::newRow("Binance") << QByteArray("binance") << qint64(1000000);
    QTest::newRow("Bybit") << QByteArray("bybit") << qint64(1000000);
    QTest::newRow("OKX") << QByteArray("okx") << qint64(1000000);
    QTest::newRow("Coinbase") << QByteArray("coinbase") << qint64(500000);
    QTest::newRow("Hyperliquid") << QByteArray("hyperliquid") << qint64(500000);
    QTest::newRow("Bitget") << QByteArray("bitget") << qint64(1000000);
    QTest::newRow("Deribit") << QByteArray("deribit") << qint64(500000);
    QTest::newRow("Kraken Futures") << QByteArray("krakenfutures") << qint64(250000);
}

// Each adapter carries the threshold a newly followed market starts with.
void TestVenueList::defaultThresholds() {
    QFETCH(QByteArray, venue);
    QFETCH(qint64, thresholdUsd);
    const auto adapter = makeAdapter(venue.toStdString());
    QVERIFY(adapter);
    QCOMPARE(adapter->defaultThresholdUsd(), thresholdUsd);
}

QTEST_APPLESS_MAIN(TestVenueList)
#include "tst_venue_list.moc"
