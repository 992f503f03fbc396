// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReconnectPolicy.h"

#include <QTest>

using tw::ReconnectPolicy;

class TestReconnectPolicy : public QObject {
    Q_OBJECT

private slots:
    void delays_data();
    void delays();
    void refusalSetsTheNextDelayOnly_data();
    void refusalSetsTheNextDelayOnly();
    void tradesStartTheSequenceAgain();
};

// The jitter is a fraction added on top of the doubling delay: at 0.5 the first is 1000 * 1.5 =
// 1500. The cap applies after it, so the seventh is 60000 and not 96000.
void TestReconnectPolicy::delays_data() {
    QTest::addColumn<double>("jitter");
    QTest::addColumn<QList<int>>("expected"); // one per failure in a row

    QTest::newRow("no jitter doubles up to the cap")
        << 0.0 << QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    QTest::newRow("half jitter") << 0.5 << QList<int>{1500, 3000, 6000, 12000, 24000, 48000, 60000};
    QTest::newRow("first retry stays below 2 s") << 0.999 << QList<int>{1999, 3998};
    // 7.0 acts as 1.0, which gives 2 * 1000 and then 2 * 2000.
    QTest::newRow("jitter out of range is clamped") << 7.0 << QList<int>{2000, 4000};
}

void TestReconnectPolicy::delays() {
    QFETCH(double, jitter);
    QFETCH(QList<int>, expected);
    ReconnectPolicy policy;
    QList<int> delays;
    // Each call counts as one more failure, so the calls themselves move the sequence on.
    for (qsizetype i = 0; i < expected.size(); ++i)
        delays << policy.nextDelayMs(jitter);
    QCOMPARE(delays, expected);
    // Many failures later it is still capped.
    for (int i = 0; i < 100; ++i)
        QVERIFY(policy.nextDelayMs(jitter) <= ReconnectPolicy::MaxDelayMs);
}

void TestReconnectPolicy::refusalSetsTheNextDelayOnly_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("retryAfter"); // -1: none
    QTest::addColumn<int>("delay");

    QTest::newRow("429 without Retry-After") << 429 << qint64(-1) << 60000;
    QTest::newRow("418 without Retry-After") << 418 << qint64(-1) << 60000;
    // The header counts seconds and the policy milliseconds.
    QTest::newRow("429 Retry-After 120") << 429 << qint64(120) << 120000;
    QTest::newRow("503 Retry-After 5") << 503 << qint64(5) << 5000;
    // The longer wait wins: zero seconds does not undercut the policy's own first 1000.
    QTest::newRow("Retry-After shorter than ours") << 429 << qint64(0) << 1000;
    QTest::newRow("Retry-After capped at an hour") << 429 << qint64(86400) << 3600000;
    QTest::newRow("403 asks nothing") << 403 << qint64(-1) << 1000;
}

void TestReconnectPolicy::refusalSetsTheNextDelayOnly() {
    QFETCH(int, status);
    QFETCH(qint64, retryAfter);
    QFETCH(int, delay);
    ReconnectPolicy policy;
    // Zero is a real header value, so the absence of a header needs the separate -1, turned into
    // nullopt here.
    policy.refused(status, retryAfter < 0 ? std::nullopt : std::optional<std::int64_t>(retryAfter));
    QCOMPARE(policy.nextDelayMs(0.0), delay);
    // The refused attempt used up the first step, so 2000 follows whatever the refusal asked for.
    QCOMPARE(policy.nextDelayMs(0.0), 2000); // the sequence goes on from there
}

void TestReconnectPolicy::tradesStartTheSequenceAgain() {
    ReconnectPolicy policy;
    for (int i = 0; i < 5; ++i)
        policy.nextDelayMs(0.0);
    QCOMPARE(policy.failures(), 5);
    // Without this call the sixth delay would be 32000.
    policy.live();
    QCOMPARE(policy.nextDelayMs(0.0), 1000);
}

// Delays are computed and never waited for, so no application object is needed.
QTEST_APPLESS_MAIN(TestReconnectPolicy)
#include "tst_reconnect_policy.moc"
