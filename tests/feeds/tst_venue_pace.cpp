// SPDX-License-Identifier: GPL-3.0-or-later
// Orders whole at the venue's own pace: Binance USD-M's recorded aggTrade
// frames replayed at speed 1, each received as long after the one before as
// its push time E says, give the very orders that the same frames give at
// once. Its stream pushes in 100 ms batches, so the fills of one order come
// up to 151 ms apart in this recording.

#include "JsonReader.h"
#include "ReplayLine.h"
#include "ReplaySource.h"
#include "VenueFeed.h"
#include "VenueList.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

constexpr int LongWait = 60000;
const QString Recording =
    QStringLiteral(TW_TEST_DATA_DIR "/venues/binance_usdm_aggTrade_2021-04.jsonl");
// The recording's markets, all followed.
const std::vector<std::string> Markets{"DENTUSDT", "KSMUSDT", "XMRUSDT", "YFIUSDT"};

struct Orders final : tw::venues::TakerOrderSink {
    std::vector<tw::TakerOrder> received;
    void takerOrder(const tw::TakerOrder& order) override { received.push_back(order); }
    bool showsPriceOf(std::string_view, std::string_view) const override { return true; }
    bool countsOrdersOf(std::string_view, std::string_view) const override { return true; }
    bool severalMarkets() const override { return true; }
};

// The recording as Tidewatch records a venue: each frame stamped with the
// time it came, here its push time E.
bool writeReplay(const QString& path) {
    QFile in(Recording);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    tw::json::Document doc;
    for (const QByteArray& frame : in.readAll().split('\n')) {
        if (frame.trimmed().isEmpty())
            continue;
        const std::string_view text(frame.constData(), static_cast<std::size_t>(frame.size()));
        const std::int64_t pushed = doc.parse(text).member("data").member("E").asInteger();
        out.write(QByteArray::fromStdString(tw::replay::formatReplayLine(pushed, "binance", text)));
    }
    return true;
}

// Plays the file into a Binance feed at `speed` and waits until the last
// order has gone on by itself.
void play(const QString& path, double speed, std::vector<tw::TakerOrder>& out) {
    Orders orders;
    tw::VenueFeed feed(tw::venues::makeAdapter("binance"), {"127.0.0.1", 443, "/"}, {}, Markets,
                       orders);
    tw::replay::ReplaySource source([&](const QByteArray& venue, const QByteArray& message) {
        if (venue == "binance")
            feed.deliverMessage({message.constData(), static_cast<std::size_t>(message.size())});
    });
    QSignalSpy finished(&source, &tw::replay::ReplaySource::finished);
    QVERIFY(source.start(path, speed));
    QVERIFY(finished.wait(LongWait));
    QTRY_VERIFY_WITH_TIMEOUT(!feed.groupTimer().isActive(), LongWait);
    out = std::move(orders.received);
}

} // namespace

class TestVenuePace : public QObject {
    Q_OBJECT

private slots:
    void recordedPaceKeepsEveryOrderWhole();
};

void TestVenuePace::recordedPaceKeepsEveryOrderWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("usdm.replay"));
    QVERIFY(writeReplay(path));

    // 111 frames; 15 orders span several of them (44 frames in all).
    std::vector<tw::TakerOrder> atOnce;
    play(path, 0, atOnce);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(atOnce.size(), std::size_t(111 - 44 + 15));
    std::vector<tw::TakerOrder> paced;
    play(path, 1, paced);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(paced.size(), atOnce.size());
    // At speed 1 a lone order goes on when its window ends, not when another
    // market's next one does: each market's orders keep their order.
    const auto byMarket = [](const tw::TakerOrder& a, const tw::TakerOrder& b) {
        return a.symbol < b.symbol;
    };
    std::stable_sort(atOnce.begin(), atOnce.end(), byMarket);
    std::stable_sort(paced.begin(), paced.end(), byMarket);
    for (std::size_t i = 0; i < paced.size(); ++i) {
        const QByteArray at = "order " + QByteArray::number(qulonglong(i)) + " of " +
                              QByteArray::fromStdString(atOnce[i].symbol);
        QVERIFY2(paced[i].symbol == atOnce[i].symbol, at.constData());
        QVERIFY2(paced[i].side == atOnce[i].side, at.constData());
        QVERIFY2(paced[i].fills == atOnce[i].fills, at.constData());
        QVERIFY2(paced[i].timeMs == atOnce[i].timeMs, at.constData());
        QCOMPARE(paced[i].usd, atOnce[i].usd);
        QCOMPARE(paced[i].price, atOnce[i].price);
    }
}

QTEST_GUILESS_MAIN(TestVenuePace)
#include "tst_venue_pace.moc"
