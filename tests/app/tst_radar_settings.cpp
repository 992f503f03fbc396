// SPDX-License-Identifier: GPL-3.0-or-later
// [tiers]: each asset's own tiers, "*" for the rest, lines that do not read
// skipped with a note, and a file without the section as before.

#include "IniFile.h"
#include "RadarSettings.h"

#include <QTest>

// Feeds small ini texts through IniFile::parse and readTiers, then reads the tiers back with
// boundsOf and lineOf for one asset that has a line and one that may not. Qt Test calls tiers()
// once for each row that tiers_data() adds.
class TestRadarSettings : public QObject {
    Q_OBJECT

private slots:
    void tiers_data();
    void tiers();
};

void TestRadarSettings::tiers_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("btc");
    QTest::addColumn<QString>("eth");
    QTest::addColumn<int>("notes");
    // clang-format off
    QTest::newRow("no section")   << "[default]\nautoconnect=0\n"
                                  << "100k 250k 1M 10M" << "100k 250k 1M 10M" << 0;
    QTest::newRow("one asset")    << "[tiers]\nETH = 50k 500k 5M\n"
                                  << "100k 250k 1M 10M" << "50k 500k 5M" << 0;
    // Commas are dropped and the key matches in either case: 50,000 comes back as 50k.
    QTest::newRow("lower case")   << "[tiers]\neth=50,000 500,000\n"
                                  << "100k 250k 1M 10M" << "50k 500k" << 0;
    // ETH has no line of its own here, so it takes the tiers of "*".
    QTest::newRow("every asset")  << "[tiers]\n*=1M 10M\nBTC=250k 1M\n"
                                  << "250k 1M" << "1M 10M" << 0;
    // BTC falls from 1M to 250k and ETH is no number: two notes, and both keep the default tiers.
    QTest::newRow("bad line")     << "[tiers]\nBTC=1M 250k\nETH=lots\n"
                                  << "100k 250k 1M 10M" << "100k 250k 1M 10M" << 2;
    // clang-format on
}

void TestRadarSettings::tiers() {
    QFETCH(QString, ini);
    QFETCH(QString, btc);
    QFETCH(QString, eth);
    QFETCH(int, notes);
    QStringList said;
    const tw::radar::SizeTiers tiers = tw::readTiers(tw::IniFile::parse(ini.toStdString()), said);
    using tw::radar::SizeTiers;
    QCOMPARE(QString::fromStdString(SizeTiers::lineOf(tiers.boundsOf("BTC"))), btc);
    QCOMPARE(QString::fromStdString(SizeTiers::lineOf(tiers.boundsOf("ETH"))), eth);
    QCOMPARE(said.size(), notes);
    for (const QString& note : said)
        QVERIFY2(note.startsWith("[tiers] "), qPrintable(note));
}

QTEST_APPLESS_MAIN(TestRadarSettings)
#include "tst_radar_settings.moc"
