// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's values and the referral addresses, without any widget.

#include "SupportValues.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Checks how a sign-up page and a referral code are joined into one address, and which text stands
// in for an empty value. Qt Test runs a check once for each row of the _data slot that shares its
// name, so the QFETCH names must match the columns. Only strings are handled, so no application
// object is created.
class TestSupportValues : public QObject {
    Q_OBJECT

private slots:
    void referralUrl_data();
    void referralUrl();
    void shownValue_data();
    void shownValue();
};

void TestSupportValues::referralUrl_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("url");

    // The rows build their expected addresses from these same strings, so a changed page would go
    // unseen there; the two literal comparisons catch it.
    const QString bybit = QString::fromUtf16(tw::BybitSignUpPage);
    const QString binance = QString::fromUtf16(tw::BinanceSignUpPage);
    QCOMPARE(bybit, u"https://www.bybit.com/app/register"_s);
    QCOMPARE(binance, u"https://www.binance.com/en/register"_s);
    QTest::newRow("no code") << bybit << "" << bybit;
    QTest::newRow("ByBit code") << bybit << "ABC123" << bybit + u"?ref=ABC123"_s;
    QTest::newRow("Binance code") << binance << "X_1-2.3~" << binance + u"?ref=X_1-2.3~"_s;
    // A bare & would start another parameter and a bare # would end the query, so both must be
    // encoded; the space becomes %20, not +.
    QTest::newRow("encoded") << binance << "a b&c=d#" << binance + u"?ref=a%20b%26c%3Dd%23"_s;
}

void TestSupportValues::referralUrl() {
    QFETCH(QString, page);
    QFETCH(QString, code);
    QFETCH(QString, url);
    QCOMPARE(tw::referralUrl(page, code), url);
}

void TestSupportValues::shownValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("unset") << ""
                           << "not set in this build";
    QTest::newRow("set") << "some-value"
                         << "some-value";
}

void TestSupportValues::shownValue() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(tw::shownValue(value), shown);
}

QTEST_APPLESS_MAIN(TestSupportValues)
#include "tst_support_values.moc"
