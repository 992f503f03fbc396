// SPDX-License-Identifier: GPL-3.0-or-later
// Flow counters on a fake clock: what each span holds as seconds pass, per
// asset, across markets, a long quiet, and a clock that steps back.

#include "FlowCounters.h"
#include "Radar.h"

#include <QTest>

using namespace tw::radar;
using tw::TakerSide;

namespace {

constexpr std::int64_t T0 = 1'767'225'600'000;
constexpr std::int64_t S = 1000;

QString text(const Flow& f) {
    return QStringLiteral("%1/%2 %3/%4 %5/%6")
        .arg(f.bought[0])
        .arg(f.sold[0])
        .arg(f.bought[1])
        .arg(f.sold[1])
        .arg(f.bought[2])
        .arg(f.sold[2]);
}

} // namespace

class TestFlowCounters : public QObject {
    Q_OBJECT

private slots:
    void spans_data();
    void spans();
    void assetsApartMarketsTogether();
};

// A buy of 100 at T0, a sell of 30 at T0 + 30 s, a buy of 5 at T0 + 200 s;
// then the spans asked at each time.
void TestFlowCounters::spans_data() {
    QTest::addColumn<std::int64_t>("at");
    QTest::addColumn<QString>("flow"); // 1 min, 5 min, 15 min: bought/sold
    // clang-format off
    QTest::newRow("start")           << T0                << "100/0 100/0 100/0";
    QTest::newRow("same second")     << T0 + 999          << "100/0 100/0 100/0";
    QTest::newRow("after the sell")  << T0 + 30 * S       << "100/30 100/30 100/30";
    QTest::newRow("59 s")            << T0 + 59 * S       << "100/30 100/30 100/30";
    QTest::newRow("60 s: buy leaves 1 min") << T0 + 60 * S << "0/30 100/30 100/30";
    QTest::newRow("90 s: sell leaves")      << T0 + 90 * S << "0/0 100/30 100/30";
    QTest::newRow("200 s")           << T0 + 200 * S      << "5/0 105/30 105/30";
    QTest::newRow("299 s")           << T0 + 299 * S      << "0/0 105/30 105/30";
    QTest::newRow("300 s")           << T0 + 300 * S      << "0/0 5/30 105/30";
    QTest::newRow("330 s")           << T0 + 330 * S      << "0/0 5/0 105/30";
    QTest::newRow("500 s")           << T0 + 500 * S      << "0/0 0/0 105/30";
    QTest::newRow("899 s")           << T0 + 899 * S      << "0/0 0/0 105/30";
    QTest::newRow("900 s")           << T0 + 900 * S      << "0/0 0/0 5/30";
    QTest::newRow("930 s")           << T0 + 930 * S      << "0/0 0/0 5/0";
    QTest::newRow("1100 s")          << T0 + 1100 * S     << "0/0 0/0 0/0";
    QTest::newRow("a day later")     << T0 + 86400 * S    << "0/0 0/0 0/0";
    // clang-format on
}

void TestFlowCounters::spans() {
    QFETCH(std::int64_t, at);
    QFETCH(QString, flow);
    FlowCounters counters;
    counters.add("BTC", TakerSide::Buy, 100, T0);
    if (at >= T0 + 30 * S)
        counters.add("BTC", TakerSide::Sell, 30, T0 + 30 * S);
    // Asked in between: the answer at `at` is the same.
    if (at >= T0 + 60 * S)
        QCOMPARE(text(counters.flow("BTC", T0 + 60 * S)), QStringLiteral("0/30 100/30 100/30"));
    if (at >= T0 + 200 * S)
        counters.add("BTC", TakerSide::Buy, 5, T0 + 200 * S);
    QCOMPARE(text(counters.flow("BTC", at)), flow);
    // A clock that steps back counts in the newest second, and takes nothing off.
    const Flow now = counters.flow("BTC", at);
    counters.add("BTC", TakerSide::Sell, 7, at - 10 * S);
    Flow expected = now;
    for (std::int64_t& sold : expected.sold)
        sold += 7;
    QCOMPARE(counters.flow("BTC", at), expected);
    QCOMPARE(expected.net(0), now.bought[0] - now.sold[0] - 7);
}

void TestFlowCounters::assetsApartMarketsTogether() {
    Radar radar;
    tw::TakerOrder o;
    const auto add = [&](const char* venue, const char* symbol, TakerSide side, double usd,
                         std::int64_t at) {
        o.venue = venue;
        o.symbol = symbol;
        o.side = side;
        o.usd = usd;
        radar.order(o, false, at);
    };
    add("binance", "BTCUSDT", TakerSide::Buy, 1'000'000.4, T0);
    add("okx", "BTC-USDT-SWAP", TakerSide::Buy, 500'000, T0 + 100);
    add("bitmex", "XBTUSD", TakerSide::Sell, 200'000, T0 + 2 * S);
    add("bybit", "ETHUSDT", TakerSide::Sell, 3'000'000, T0 + 3 * S);
    add("coinbase", "ETH-USD", TakerSide::Buy, 250'000.6, T0 + 3 * S);
    QCOMPARE(text(radar.flow().flow("BTC", T0 + 4 * S)),
             QStringLiteral("1500000/200000 1500000/200000 1500000/200000"));
    QCOMPARE(text(radar.flow().flow("ETH", T0 + 4 * S)),
             QStringLiteral("250001/3000000 250001/3000000 250001/3000000"));
    QCOMPARE(radar.flow().flow("ETH", T0 + 4 * S).net(1), 250'001 - 3'000'000);
    QCOMPARE(radar.flow().flow("SOL", T0), Flow{});
    QCOMPARE(radar.flow().assets(), (std::vector<std::string>{"BTC", "ETH"}));
    QCOMPARE(radar.tape().heldCount(), 0u); // none was a whale
}

QTEST_APPLESS_MAIN(TestFlowCounters)
#include "tst_flow_counters.moc"
