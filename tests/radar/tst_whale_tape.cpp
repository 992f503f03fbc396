// SPDX-License-Identifier: GPL-3.0-or-later
// The whale tape's model: rows newest first with their asset and tier,
// liquidations interleaved and marked, the filters, the bound of 5,000, the
// fill from a real history store, and the CSV columns.

#include "ChartHistory.h"
#include "HistoryStore.h"
#include "Radar.h"
#include "TapeCsv.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tw::radar;
using tw::LiquidatedSide;
using tw::TakerOrder;
using tw::TakerSide;

namespace {

// Drives the whale tape through Radar, which takes orders and liquidations and fills the tape that
// the tests read back. A fixed session of six events is rendered as short text lines, so that
// order, asset, side and tier are compared together. The filter decides which held rows are shown,
// while the bound limits the rows held, and the tests keep these two counts apart. Rows can also
// come from a history store, and the CSV export is taken from the rows shown. Times are offsets
// from this fixed base, which makes the expected texts exact.
constexpr std::int64_t T0 = 1'767'225'600'000; // 2026-01-01T00:00:00Z

// The defaults suit tests that don't look at fills or price; those that do pass their own.
TakerOrder order(const char* venue, const char* symbol, TakerSide side, double usd,
                 std::uint32_t fills = 1, double price = 96393.3) {
    TakerOrder o;
    o.venue = venue;
    o.symbol = symbol;
    o.side = side;
    o.usd = usd;
    o.price = price;
    o.fills = fills;
    return o;
}

// The price is fixed at 95000.5, which the CSV test expects to find in its liquidation row.
tw::Liquidation liquidation(const char* venue, const char* symbol, LiquidatedSide side,
                            double usd) {
    return {venue, symbol, side, usd, 95000.5, 0};
}

// The tape as "venue symbol asset side usd tier", newest first.
QStringList shown(const WhaleTape& tape) {
    QStringList out;
    for (std::size_t i = 0; i < tape.shownCount(); ++i) {
        const TapeRow& r = tape.shown(i);
        // The order of the arg calls matters, as each fills the lowest numbers left: the mark
        // takes %1, the group of four takes %2 to %5, then the amount and the tier follow. The
        // amount is cut to whole dollars.
        out << QStringLiteral("%1%2 %3 %4 %5 %6 %7")
                   .arg(r.kind == TapeRow::Kind::Liquidation ? "liq " : "")
                   .arg(QString::fromStdString(r.venue), QString::fromStdString(r.symbol),
                        QString::fromStdString(r.asset),
                        r.side == TakerSide::Buy ? QStringLiteral("buy") : QStringLiteral("sell"))
                   .arg(qint64(r.usd))
                   .arg(QString::fromStdString(SizeTiers::label(r.tier)));
    }
    return out;
}

// Two assets on four venues, a liquidation among them.
void feedSession(Radar& radar) {
    // The flag after the order says whether it counts as a whale. Times rise by one millisecond
    // per event, so the expected order is unambiguous.
    radar.order(order("binance", "BTCUSDT", TakerSide::Buy, 1'250'000, 13), true, T0 + 1);
    radar.order(order("bybit", "ETHUSDT", TakerSide::Sell, 300'000), true, T0 + 2);
    radar.order(order("binance", "BTCUSDT", TakerSide::Sell, 40'000), false, T0 + 3); // no whale
    // A long position that is liquidated shows up on the tape as a sell, so side filters treat it
    // like a taker's sell.
    radar.liquidation(liquidation("okx", "BTC-USDT-SWAP", LiquidatedSide::Long, 2'000'000), T0 + 4);
    radar.order(order("bitmex", "XBTUSD", TakerSide::Sell, 120'000), true, T0 + 5);
    radar.order(order("okx", "ETH-USDT-SWAP", TakerSide::Buy, 12'000'000), true, T0 + 6);
}

} // namespace

class TestWhaleTape : public QObject {
    Q_OBJECT

private slots:
    void rowsNewestFirst();
    void filters_data();
    void filters();
    void keepsTheLast5000();
    void fillsFromTheHistory();
    void csvColumns();
};

// Venues spell their symbols differently, and the asset is derived from them: XBTUSD and
// BTC-USDT-SWAP both come out as BTC. The tier follows the same default bounds for liquidations as
// for orders, so 2,000,000 is 1M in both cases.
void TestWhaleTape::rowsNewestFirst() {
    Radar radar;
    feedSession(radar);
    QCOMPARE(shown(radar.tape()), (QStringList{
                                      "okx ETH-USDT-SWAP ETH buy 12000000 10M",
                                      "bitmex XBTUSD BTC sell 120000 100k",
                                      "liq okx BTC-USDT-SWAP BTC sell 2000000 1M",
                                      "bybit ETHUSDT ETH sell 300000 250k",
                                      "binance BTCUSDT BTC buy 1250000 1M",
                                  }));
    // Index 0 is the newest row, so index 4 is the first order that was fed.
    const TapeRow& first = radar.tape().shown(4);
    QCOMPARE(first.receivedMs, T0 + 1);
    QCOMPARE(first.fills, 13u);
    QCOMPARE(first.price, 96393.3);
    // Six events went in, and the one not flagged as a whale is not held at all, as opposed to
    // being hidden.
    QCOMPARE(radar.tape().heldCount(), 5u);
}

// An empty asset or venue, side 0 and a minimum of 0 restrict nothing, so the first row lists the
// whole session. The rows after it narrow one condition at a time, up to the one that combines
// several.
void TestWhaleTape::filters_data() {
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("venue");
    QTest::addColumn<int>("side"); // 0 any, 1 buy, 2 sell
    QTest::addColumn<double>("minimum");
    QTest::addColumn<bool>("liquidations");
    QTest::addColumn<QStringList>("rows");
    // clang-format off
    QTest::newRow("none") << "" << "" << 0 << 0.0 << true
        << QStringList{"okx ETH-USDT-SWAP ETH buy 12000000 10M", "bitmex XBTUSD BTC sell 120000 100k",
                       "liq okx BTC-USDT-SWAP BTC sell 2000000 1M", "bybit ETHUSDT ETH sell 300000 250k",
                       "binance BTCUSDT BTC buy 1250000 1M"};
    QTest::newRow("BTC") << "BTC" << "" << 0 << 0.0 << true
        << QStringList{"bitmex XBTUSD BTC sell 120000 100k", "liq okx BTC-USDT-SWAP BTC sell 2000000 1M",
                       "binance BTCUSDT BTC buy 1250000 1M"};
    QTest::newRow("ETH") << "ETH" << "" << 0 << 0.0 << true
        << QStringList{"okx ETH-USDT-SWAP ETH buy 12000000 10M", "bybit ETHUSDT ETH sell 300000 250k"};
    QTest::newRow("okx") << "" << "okx" << 0 << 0.0 << true
        << QStringList{"okx ETH-USDT-SWAP ETH buy 12000000 10M", "liq okx BTC-USDT-SWAP BTC sell 2000000 1M"};
    // The liquidation belongs here because its side is sell, next to the two sell orders.
    QTest::newRow("sells") << "" << "" << 2 << 0.0 << true
        << QStringList{"bitmex XBTUSD BTC sell 120000 100k", "liq okx BTC-USDT-SWAP BTC sell 2000000 1M",
                       "bybit ETHUSDT ETH sell 300000 250k"};
    QTest::newRow("buys") << "" << "" << 1 << 0.0 << true
        << QStringList{"okx ETH-USDT-SWAP ETH buy 12000000 10M", "binance BTCUSDT BTC buy 1250000 1M"};
    // The minimum is inclusive: the order of exactly 1,250,000 stays in, while 300,000 and 120,000
    // go.
    QTest::newRow("from 1.25M") << "" << "" << 0 << 1250000.0 << true
        << QStringList{"okx ETH-USDT-SWAP ETH buy 12000000 10M", "liq okx BTC-USDT-SWAP BTC sell 2000000 1M",
                       "binance BTCUSDT BTC buy 1250000 1M"};
    QTest::newRow("no liquidations") << "BTC" << "" << 0 << 0.0 << false
        << QStringList{"bitmex XBTUSD BTC sell 120000 100k", "binance BTCUSDT BTC buy 1250000 1M"};
    // Conditions are joined by "and": BTC leaves three rows, binance and buy leave just the one.
    QTest::newRow("all at once") << "BTC" << "binance" << 1 << 1e6 << true
        << QStringList{"binance BTCUSDT BTC buy 1250000 1M"};
    QTest::newRow("nothing") << "SOL" << "" << 0 << 0.0 << true << QStringList{};
    // clang-format on
}

void TestWhaleTape::filters() {
    QFETCH(QString, asset);
    QFETCH(QString, venue);
    QFETCH(int, side);
    QFETCH(double, minimum);
    QFETCH(bool, liquidations);
    QFETCH(QStringList, rows);
    TapeFilter filter;
    filter.asset = asset.toStdString();
    filter.venue = venue.toStdString();
    // Side 0 leaves the filter's side untouched, which stands for both sides.
    if (side)
        filter.side = side == 1 ? TakerSide::Buy : TakerSide::Sell;
    filter.minimumUsd = minimum;
    filter.liquidations = liquidations;

    // Set before the rows come and after: the same rows.
    Radar before;
    // This path tests each row against the filter as it arrives; the second one has to go over
    // rows already held.
    before.tape().setFilter(filter);
    feedSession(before);
    QCOMPARE(shown(before.tape()), rows);
    Radar after;
    feedSession(after);
    // The revision is taken after the feed, so the change seen below can come from setFilter
    // alone. Whoever watches the revision must learn of a new filter even when no row arrived.
    const std::uint64_t revision = after.tape().revision();
    after.tape().setFilter(filter);
    QCOMPARE(shown(after.tape()), rows);
    QVERIFY(after.tape().revision() != revision);
    QCOMPARE(after.tape().heldCount(), 5u); // the filter hides, never drops
}

void TestWhaleTape::keepsTheLast5000() {
    Radar radar;
    TapeFilter sells;
    sells.side = TakerSide::Sell;
    radar.tape().setFilter(sells);
    // Odd i are sells and even i are buys. Of the 6000 orders the last 5000 stay, i from 1000 to
    // 5999, and half of them, 2500, pass the filter.
    for (int i = 0; i < 6000; ++i)
        radar.order(
            order("binance", "BTCUSDT", i % 2 ? TakerSide::Sell : TakerSide::Buy, 100'000 + i),
            true, T0 + i);
    const WhaleTape& tape = radar.tape();
    QCOMPARE(tape.heldCount(), WhaleTape::Bound);
    // The bound counts held rows, hidden ones included. If it counted shown rows, twice as many
    // orders would have to be kept here.
    QCOMPARE(tape.shownCount(), WhaleTape::Bound / 2);
    QCOMPARE(tape.shown(0).receivedMs, T0 + 5999);
    QCOMPARE(tape.shown(tape.shownCount() - 1).receivedMs, T0 + 1001); // 1000 and older gone
    // A default filter brings back the hidden buys. The oldest row is now i = 1000, which is even
    // and so was missing from the sells. The reference taken above sees the change, as it is the
    // same tape.
    radar.tape().setFilter({});
    QCOMPARE(tape.shownCount(), WhaleTape::Bound);
    QCOMPARE(tape.shown(WhaleTape::Bound - 1).receivedMs, T0 + 1000);
}

void TestWhaleTape::fillsFromTheHistory() {
    QTemporaryDir dir;
    tw::history::HistoryStore store;
    // open gives a result that is false on success, hence the negation.
    QVERIFY(!store.open(dir.filePath("history.sqlite")));
    tw::history::ChartHistory chart(store);
    // The rows are added out of time order, at -5000, -3000 and -4000, and whales and liquidations
    // go in by separate calls. The tape has to merge them by time. The instrument
    // "binance:BTCUSDT" comes back split into venue and symbol.
    QVERIFY(chart.addWhale({T0 - 5000, "binance:BTCUSDT", true, 1'250'000, 96393.3, 13}));
    QVERIFY(chart.addWhale({T0 - 3000, "bybit:ETHUSDT", false, 300'000, 3300.5, 2}));
    // The flag reads differently here: false on a liquidation comes back as a buy, false on the
    // whale above as a sell.
    QVERIFY(chart.addLiquidation({T0 - 4000, "okx:BTC-USDT-SWAP", false, 2'000'000, 95000}));
    // 90,000,000 ms is 25 hours before the base time, older than the fill reaches, so this row
    // must not turn up below.
    QVERIFY(chart.addWhale({T0 - 90'000'000, "bitmex:XBTUSD", true, 500'000, 90000, 1}));

    Radar radar;
    // An order that came before the fill stays the newest.
    radar.order(order("bitmex", "XBTUSD", TakerSide::Sell, 120'000), true, T0);
    // The second argument is the oldest time wanted. Filling puts the stored rows below the live
    // one and leaves that in place.
    radar.tape().fillFrom(chart, T0 - tw::history::ChartHistory::KeptMs);
    QCOMPARE(shown(radar.tape()), (QStringList{
                                      "bitmex XBTUSD BTC sell 120000 100k",
                                      "bybit ETHUSDT ETH sell 300000 250k",
                                      "liq okx BTC-USDT-SWAP BTC buy 2000000 1M",
                                      "binance BTCUSDT BTC buy 1250000 1M",
                                  }));
    // Fills and the original receive time survive the way through the store; the row is not
    // stamped with the time of the fill.
    QCOMPARE(radar.tape().shown(3).fills, 13u);
    QCOMPARE(radar.tape().shown(3).receivedMs, T0 - 5000);
}

// The export runs oldest first, the reverse of the tape. It keeps the fraction of the amount that
// the tape's text form cuts off, and ends its lines with CR LF.
void TestWhaleTape::csvColumns() {
    Radar radar;
    radar.order(order("binance", "BTCUSDT", TakerSide::Buy, 1'250'000.5, 13), true, T0 + 1234);
    // In the export a liquidation counts one fill and names the closed position, long, in the last
    // column, which stays empty for whales.
    radar.liquidation(liquidation("okx", "BTC-USDT-SWAP", LiquidatedSide::Long, 2'000'000),
                      T0 + 2000);
    // Flagged as a whale although 50,000 is below the lowest default tier: the row is kept, with
    // an empty tier_usd column.
    radar.order(order("bitmex", "XBTUSD", TakerSide::Sell, 50'000, 1, 96000), true, T0 + 3000);
    const QByteArray csv = tapeCsv(radar.tape());
    QCOMPARE(csv, QByteArray("kind,time,time_ms,venue,market,asset,side,usd,price,fills,tier_usd,"
                             "position\r\n"
                             "whale,2026-01-01T00:00:01.234Z,1767225601234,binance,BTCUSDT,BTC,"
                             "buy,1250000.5,96393.3,13,1000000,\r\n"
                             "liquidation,2026-01-01T00:00:02.000Z,1767225602000,okx,"
                             "BTC-USDT-SWAP,BTC,sell,2000000,95000.5,1,1000000,long\r\n"
                             "whale,2026-01-01T00:00:03.000Z,1767225603000,bitmex,XBTUSD,BTC,"
                             "sell,50000,96000,1,,\r\n"));
    // The rows shown, as the filter leaves them.
    TapeFilter bitmex;
    bitmex.venue = "bitmex";
    radar.tape().setFilter(bitmex);
    // Two line ends are the header and the single bitmex row.
    QCOMPARE(tapeCsv(radar.tape()).count("\r\n"), 2);
}

QTEST_GUILESS_MAIN(TestWhaleTape)
#include "tst_whale_tape.moc"
