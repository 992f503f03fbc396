// SPDX-License-Identifier: GPL-3.0-or-later
// BitMEX's state as its indicator and the Markets page read it, from a real
// connection to a loopback BitMEX server: connecting, live with the age of
// its last trade, waiting to retry with the reason and the next attempt.
// The connection itself behaves exactly as before.

#include "BitmexStatus.h"
#include "StreamFixture.h"
#include "TestCertificates.h"
#include "VenueTestServer.h"

#include <QTest>

using namespace tw::test;
using tw::TakerSide;

namespace {

constexpr int LongWait = 30000;

} // namespace

class TestBitmexStatus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void statesOfALiveConnection();

private:
    TestCertificates certs_;
    std::optional<ServerIdentity> identity_;
};

void TestBitmexStatus::initTestCase() {
    QVERIFY2(certs_.ok(), qPrintable(certs_.error()));
    identity_ = certs_.server(QStringLiteral("venue"), QStringLiteral("localhost"),
                              QStringLiteral("DNS:localhost,IP:127.0.0.1"));
    QVERIFY2(identity_, qPrintable(certs_.error()));
}

void TestBitmexStatus::statesOfALiveConnection() {
    VenueTestServer server(QStringLiteral("bitmex"), *identity_);
    tw::StreamConfig config;
    config.host = QStringLiteral("127.0.0.1");
    config.port = server.port();
    config.caFile = certs_.caFile();
    StreamFixture fx(config);
    tw::BitmexStatus status;
    const auto text = [&](qint64 nowMs) {
        return tw::feedStateText(status.sample(fx.stream, nowMs), nowMs);
    };
    // Refresh times are given, not waited for: v is a refresh clock of its own.
    const qint64 v = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(text(v), QStringLiteral("not connected"));

    fx.stream.btnConnectClick(nullptr);
    QCOMPARE(text(v), QStringLiteral("connecting"));
    QTRY_VERIFY_WITH_TIMEOUT(fx.session().reading(), LongWait);
    QCOMPARE(text(v), QStringLiteral("live, no trade yet"));
    QCOMPARE(server.target, QStringLiteral("/realtime?subscribe=trade:XBTUSD"));

    // Dated by the first refresh that sees the trade; later ones count up.
    const auto trade = [&](TakerSide side, std::uint64_t count) {
        server.sendTrade(side, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(fx.session().counters().tradeMessages, count, LongWait);
    };
    trade(TakerSide::Buy, 1);
    QCOMPARE(text(v + 1000), QStringLiteral("live, last trade 0 s ago"));
    QCOMPARE(text(v + 5200), QStringLiteral("live, last trade 4 s ago"));
    trade(TakerSide::Sell, 2);
    QCOMPARE(text(v + 7000), QStringLiteral("live, last trade 0 s ago"));
    QCOMPARE(text(v + 10000), QStringLiteral("live, last trade 3 s ago"));

    // Found after a long pause between refreshes, or by a first look (the
    // page opened while trades flowed), a trade has no known age.
    trade(TakerSide::Buy, 3);
    QCOMPARE(text(v + 20000), QStringLiteral("live"));
    QCOMPARE(text(v + 21000), QStringLiteral("live"));
    tw::BitmexStatus firstLook;
    QCOMPARE(tw::feedStateText(firstLook.sample(fx.stream, v + 21000), v + 21000),
             QStringLiteral("live"));
    trade(TakerSide::Sell, 4);
    QCOMPARE(text(v + 22000), QStringLiteral("live, last trade 0 s ago"));
    QCOMPARE(tw::feedStateText(firstLook.sample(fx.stream, v + 22000), v + 22000),
             QStringLiteral("live, last trade 0 s ago"));

    // The server goes: one "Disconnected..." row, the 10 s retry, and the state
    // says why and when.
    server.shutDown();
    QTRY_VERIFY_WITH_TIMEOUT(fx.stream.BitmexReconnect->isActive(), LongWait);
    QCOMPARE(fx.disconnectedRows(), 1);
    const qint64 t2 = QDateTime::currentMSecsSinceEpoch();
    const qint64 next = t2 + fx.stream.BitmexReconnect->remainingTime();
    const tw::VenueFeed::Status& waiting = status.sample(fx.stream, t2);
    QCOMPARE(waiting.state, tw::VenueFeed::State::Waiting);
    QVERIFY2(std::abs(waiting.nextAttemptMs - next) < 100, qPrintable(QString::number(next)));
    QVERIFY(waiting.nextAttemptMs - t2 > 8000 && waiting.nextAttemptMs - t2 <= 10000);
    QVERIFY(!waiting.reason.isEmpty());
    const QString expected =
        QStringLiteral("waiting to retry (%1), next attempt at %2")
            .arg(waiting.reason,
                 QDateTime::fromMSecsSinceEpoch(waiting.nextAttemptMs).toString(u"HH:mm:ss"));
    QCOMPARE(text(t2), expected);
    QTest::qWait(300); // a later refresh names the same attempt
    QCOMPARE(text(QDateTime::currentMSecsSinceEpoch()), expected);

    // It comes back by itself at the next attempt.
    QVERIFY(server.reopen());
    fx.stream.BitmexReconnect->stop();
    fx.stream.BitmexReconnectTimer(fx.stream.BitmexReconnect);
    QTRY_VERIFY_WITH_TIMEOUT(fx.session().reading(), LongWait);
    QVERIFY(text(QDateTime::currentMSecsSinceEpoch()).startsWith(u"live, last trade"));
}

QTEST_GUILESS_MAIN(TestBitmexStatus)
#include "tst_bitmex_status.moc"
