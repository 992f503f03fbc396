// SPDX-License-Identifier: GPL-3.0-or-later
// The destinations in whales.ini: read, written back, and what is refused.

#include "ForwardingSettings.h"
#include "IniFile.h"

#include <QTest>

using namespace tw;
using forwarding::Service;

// Checks that forwarding destinations survive a trip through the settings text, and which entries
// and values are refused or limited. The [forwarding] section holds the shared values and a list
// of destination names, and each name points to a section of its own with the service and its
// details. readForwardingConfig() follows that list, so a section that is not listed there plays
// no part.
class TestForwardingSettings : public QObject {
    Q_OBJECT

private slots:
    void roundTrip() {
        forwarding::DestinationConfig telegram;
        telegram.id = "forward.1";
        telegram.service = Service::Telegram;
        telegram.chatId = "-100777";
        // Level 3, summaries off, the other two switches on, and a minimum of 2500000 USD for
        // liquidations.
        telegram.filter = {3, false, true, true, 2500000};
        forwarding::DestinationConfig ntfy;
        ntfy.id = "forward.4";
        ntfy.service = Service::Ntfy;
        ntfy.baseUrl = "https://ntfy.example.org";
        ntfy.topic = "whales";
        // The text already has another section and a shared value, to show that writing
        // destinations leaves both in place.
        IniFile ini = IniFile::parse("[default]\nchkStayOnTop=1\n[forwarding]\ncafile=/ca.pem\n");
        writeForwardingDestinations(ini, {telegram, ntfy});

        const forwarding::ForwardingConfig read = readForwardingConfig(IniFile::parse(ini.text()));
        QCOMPARE(read.caFile, QStringLiteral("/ca.pem"));
        QCOMPARE(read.destinations.size(), 2);
        const auto& t = read.destinations[0];
        QCOMPARE(t.id, QStringLiteral("forward.1"));
        QCOMPARE(t.service, Service::Telegram);
        QCOMPARE(t.chatId, QStringLiteral("-100777"));
        QCOMPARE(t.filter.minLevel, 3);
        QVERIFY(!t.filter.summaries && t.filter.tradingSignals && t.filter.liquidations);
        QCOMPARE(t.filter.liquidationMinUsd, 2500000.0);
        const auto& n = read.destinations[1];
        QCOMPARE(n.id, QStringLiteral("forward.4"));
        QCOMPARE(n.baseUrl, QStringLiteral("https://ntfy.example.org"));
        QCOMPARE(n.topic, QStringLiteral("whales"));
        QVERIFY(ini.text().starts_with("[default]\nchkStayOnTop=1\n"));
        // With 1 and 4 taken the new name is forward.5, so the unused 2 and 3 are not handed out.
        QCOMPARE(newDestinationId({"forward.1", "forward.4"}), QStringLiteral("forward.5"));
        QCOMPARE(newDestinationId({}), QStringLiteral("forward.1"));
    }

    void refusedEntries_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("none") << QByteArray("") << QStringList{};
        QTest::newRow("unknown service")
            << QByteArray("[forwarding]\ndestinations=forward.1\n[forward.1]\nservice=fax\n")
            << QStringList{};
        // Having a service is not enough: "default" has one but is no destination name. A part
        // after the dot that is not a number, or has five digits, is refused too. The service
        // itself matches without case.
        QTest::newRow("not a destination name")
            << QByteArray("[forwarding]\ndestinations=default,forward.x,forward.12345,forward.2\n"
                          "[default]\nservice=ntfy\n[forward.2]\nservice=NTFY\n")
            << QStringList{"forward.2"};
        // The order comes from the list and not from the sections below it, and blanks around the
        // names are dropped.
        QTest::newRow("order kept")
            << QByteArray("[forwarding]\ndestinations= forward.2 , forward.1\n"
                          "[forward.1]\nservice=discord\n[forward.2]\nservice=webhook\n")
            << QStringList{"forward.2", "forward.1"};
    }
    void refusedEntries() {
        QFETCH(QByteArray, ini);
        QStringList ids;
        // The loop binds to a member of the returned config, which keeps that whole config alive
        // until the loop ends.
        for (const auto& d : readForwardingConfig(IniFile::parse(ini.toStdString())).destinations)
            ids << d.id;
        QTEST(ids, "ids");
    }

    void sharedValuesAreBounded() {
        const auto c =
            readForwardingConfig(IniFile::parse("[forwarding]\nqueue=0\ntimeout=99999999\n"));
        // Values out of range are moved to the nearest limit, so 0 becomes 1 and 99999999 becomes
        // 600000. A missing queue limit gives 500 instead.
        QCOMPARE(c.queueLimit, 1);
        QCOMPARE(c.timeoutMs, 600000);
        QCOMPARE(readForwardingConfig(IniFile{}).queueLimit, 500);
    }
};

QTEST_APPLESS_MAIN(TestForwardingSettings)
#include "tst_forwarding_settings.moc"
