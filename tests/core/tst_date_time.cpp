// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateTime.h"
#include "NumberFormat.h"

#include <QLocale>
#include <QTest>

// Checks the conversion between QDateTime and a day count held in a double, and the texts made
// from such doubles and from plain numbers. QtTest runs initTestCase first, which fixes the
// default locale the expected texts are written for. A slot ending in _data fills a table, and the
// slot of the same name without the ending runs once per row, fetching its values by column name.
class TestDateTime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void roundTrip();
    void dateTimeText();
    void durationText_data();
    void durationText();
    void numberFormat_data();
    void numberFormat();
};

void TestDateTime::roundTrip() {
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 3, 12, 500));
    QCOMPARE(tw::fromTDateTime(tw::toTDateTime(when)), when);
    // Day 0 is 1899-12-30, so the next day at 06:00 is 1 + 6/24 = 1.25.
    QCOMPARE(tw::toTDateTime(QDateTime(QDate(1899, 12, 31), QTime(6, 0))), 1.25);
}

void TestDateTime::dateTimeText() {
    QVERIFY(!tw::longTimeFormat().contains(u't'));
    const auto at = [](QTime time) {
        return tw::DateTimeToStr(tw::toTDateTime(QDateTime(QDate(2024, 3, 1), time)));
    };
    QCOMPARE(at(QTime(14, 3, 12)), QStringLiteral("01/03/2024 14:03:12"));
    QCOMPARE(at(QTime(0, 0)), QStringLiteral("01/03/2024")); // midnight drops the time
}

void TestDateTime::durationText_data() {
    QTest::addColumn<double>("span");
    QTest::addColumn<QString>("expected");
    const double second = 1.0 / 86400;
    // The sign is dropped and the fraction cut, not rounded: 21.6 gives 21.
    QTest::newRow("21.6 s, negative") << -21.6 * second << "00:00:21";
    QTest::newRow("positive") << 65 * second << "00:01:05";
    // Whole days fall away, leaving the 3 seconds.
    QTest::newRow("a day wraps") << -(1.0 + 3 * second) << "00:00:03";
}

void TestDateTime::durationText() {
    QFETCH(double, span);
    QFETCH(QString, expected);
    QCOMPARE(tw::TimeToStr(span), expected);
}

void TestDateTime::numberFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("price") << 9124.0 << "9,124.00";
    QTest::newRow("millions") << 12000000.0 << "12,000,000.00";
    QTest::newRow("zero") << 0.0 << "0.00";
}

void TestDateTime::numberFormat() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(tw::formatN(value), expected);
}

QTEST_APPLESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
