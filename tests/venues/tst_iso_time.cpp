// SPDX-License-Identifier: GPL-3.0-or-later
#include "IsoTime.h"

#include <QTest>

using tw::venues::isoTimeMicros;

// Turns ISO 8601 texts into microseconds since the Unix epoch with isoTimeMicros, and checks that
// malformed ones give no value. Qt Test calls each _data slot first, then the slot of the same
// name once for each row, so a new case needs only a new row. Both test slots pass pointer and
// length, so the length marks the end of the text.
class TestIsoTime : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void rejects_data();
    void rejects();
};

void TestIsoTime::reads_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("micros");
    QTest::newRow("microseconds") << QByteArray("2026-08-09T21:05:27.596243Z")
                                  << Q_INT64_C(1786309527596243);
    // Digits past the sixth are cut, not rounded: .228568804 gives 228568, where rounding would
    // give 228569.
    QTest::newRow("nanoseconds cut")
        << QByteArray("2026-08-09T21:05:48.228568804Z") << Q_INT64_C(1786309548228568);
    // The fraction is filled up on the right: .50436 is 504360 microseconds, not 50436.
    QTest::newRow("five digits") << QByteArray("2026-08-09T21:05:38.50436Z")
                                 << Q_INT64_C(1786309538504360);
    QTest::newRow("no fraction") << QByteArray("2026-08-09T21:05:38Z")
                                 << Q_INT64_C(1786309538000000);
    QTest::newRow("epoch") << QByteArray("1970-01-01T00:00:00Z") << Q_INT64_C(0);
    // The fraction counts forward in time even before 1970: -1 s + 500000 gives -500000.
    QTest::newRow("before the epoch") << QByteArray("1969-12-31T23:59:59.5Z") << Q_INT64_C(-500000);
    QTest::newRow("leap day") << QByteArray("2024-02-29T12:00:00Z") << Q_INT64_C(1709208000000000);
    // An offset is taken off the local time: 23:05:38 less two hours is 21:05:38Z, and a negative
    // one is added.
    QTest::newRow("east offset") << QByteArray("2026-08-09T23:05:38+02:00")
                                 << Q_INT64_C(1786309538000000);
    QTest::newRow("west offset") << QByteArray("2026-08-09T16:35:38-04:30")
                                 << Q_INT64_C(1786309538000000);
    QTest::newRow("lower-case t and z")
        << QByteArray("2026-08-09t21:05:38z") << Q_INT64_C(1786309538000000);
}

void TestIsoTime::reads() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, micros);
    const auto got = isoTimeMicros({text.constData(), std::size_t(text.size())});
    // A failed check leaves the slot here, so got is not dereferenced when empty.
    QVERIFY(got.has_value());
    QCOMPARE(qint64(*got), micros);
}

void TestIsoTime::rejects_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("date only") << QByteArray("2026-08-09");
    QTest::newRow("space for T") << QByteArray("2026-08-09 21:05:38Z");
    QTest::newRow("no zone") << QByteArray("2026-08-09T21:05:38");
    QTest::newRow("month 13") << QByteArray("2026-13-09T21:05:38Z");
    // 2024 is a leap year, but its February still ends at 29.
    QTest::newRow("30 February") << QByteArray("2024-02-30T21:05:38Z");
    // 2100 divides by 4 and by 100 but not by 400.
    QTest::newRow("29 February, no leap year") << QByteArray("2100-02-29T21:05:38Z");
    QTest::newRow("hour 24") << QByteArray("2026-08-09T24:00:00Z");
    QTest::newRow("minute 60") << QByteArray("2026-08-09T21:60:00Z");
    QTest::newRow("dot without digits") << QByteArray("2026-08-09T21:05:38.Z");
    QTest::newRow("short year") << QByteArray("226-08-09T21:05:38Z");
    QTest::newRow("letters") << QByteArray("2026-08-0xT21:05:38Z");
    QTest::newRow("text after") << QByteArray("2026-08-09T21:05:38Zjunk");
    QTest::newRow("offset without colon") << QByteArray("2026-08-09T21:05:38+0200");
    QTest::newRow("the heartbeat's own format")
        << QByteArray("2023-06-23 20:31:56.121961769 +0000 UTC m=+91717.525857105");
}

void TestIsoTime::rejects() {
    QFETCH(QByteArray, text);
    QVERIFY(!isoTimeMicros({text.constData(), std::size_t(text.size())}).has_value());
}

QTEST_APPLESS_MAIN(TestIsoTime)
#include "tst_iso_time.moc"
