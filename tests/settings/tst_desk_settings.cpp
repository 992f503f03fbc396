// SPDX-License-Identifier: GPL-3.0-or-later
// The [desk] section of whales.ini and the text a "Play" button shows.

#include "DeskSettings.h"
#include "IniFile.h"
#include "SoundSourceText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks how the [desk] section is read and written, and the text that tells which folder a sound
// comes from. Reading turns an IniFile into a DeskSettings, with a default for whatever is absent
// or malformed. Writing goes through two calls, writeDeskOptions() for quiet hours and volume and
// writeSnooze() for the snooze time, so a full save needs both. The sound test builds a small
// folder tree and compares the text for it. The metatype declaration lets a DeskSettings be a
// column of a test table.
Q_DECLARE_METATYPE(tw::DeskSettings)

class TestDeskSettings : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void writeLeavesAnUntouchedFileAlone();
    void writeKeepsDefaultAndOtherSections();
    void roundTrip();
    void soundSource_data();
    void soundSource();
};

void TestDeskSettings::read_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<tw::DeskSettings>("expected");

    const tw::DeskSettings defaults;
    QTest::newRow("no section") << "[default]\nnoaudio=1\n"_ba << defaults;

    tw::DeskSettings all;
    all.snoozeUntil = QDateTime(QDate(2027, 1, 1), QTime(14, 35), Qt::UTC);
    // In order: on, from, to, and notifications off. This range runs over midnight, from 22:30 to
    // 06:15.
    all.quietHours = {true, QTime(22, 30), QTime(6, 15), true};
    all.volume = 40;
    QTest::newRow("every key")
        << "[desk]\nsnoozeUntil=2027-01-01T14:35:00Z\nquietHours=1\nquietFrom=22:30\n"
           "quietTo=06:15\nquietNotifications=1\nvolume=40\n"_ba
        << all;

    tw::DeskSettings offset;
    // 14:35 at +02:00 is 12:35 UTC, the moment expected here. The row also has the section and key
    // in capitals, which must match all the same.
    offset.snoozeUntil = QDateTime(QDate(2027, 1, 1), QTime(12, 35), Qt::UTC);
    QTest::newRow("snooze with an offset")
        << "[DESK]\nSNOOZEUNTIL=2027-01-01T14:35:00+02:00\n"_ba << offset;

    // Each value fails in its own way: 25:00 is no time of day, 7 has no minutes, and 101 is one
    // above the top volume of 100.
    QTest::newRow("malformed values give the defaults")
        << "[desk]\nsnoozeUntil=soon\nquietHours=maybe\nquietFrom=25:00\nquietTo=7\n"
           "quietNotifications=\nvolume=101\n"_ba
        << defaults;
    // Zero is a real volume and must not be taken for a missing one. A negative value gives the
    // default of 100 and is not raised to 0.
    tw::DeskSettings silent;
    silent.volume = 0;
    QTest::newRow("volume zero") << "[desk]\nvolume=0\n"_ba << silent;
    QTest::newRow("negative volume") << "[desk]\nvolume=-5\n"_ba << defaults;
}

void TestDeskSettings::read() {
    QFETCH(QByteArray, ini);
    QFETCH(tw::DeskSettings, expected);
    const tw::DeskSettings desk = tw::readDeskSettings(tw::IniFile::parse(ini.toStdString()));
    // The fields are compared one by one, so a failure names the field that differs.
    QCOMPARE(desk.snoozeUntil, expected.snoozeUntil);
    QCOMPARE(desk.quietHours.on, expected.quietHours.on);
    QCOMPARE(desk.quietHours.from, expected.quietHours.from);
    QCOMPARE(desk.quietHours.to, expected.quietHours.to);
    QCOMPARE(desk.quietHours.notificationsOff, expected.quietHours.notificationsOff);
    QCOMPARE(desk.volume, expected.volume);
}

void TestDeskSettings::writeLeavesAnUntouchedFileAlone() {
    const std::string text = "[default]\nnoaudio=1\n";
    tw::IniFile ini = tw::IniFile::parse(text);
    // Defaults are not written into a file that has no [desk] section, so saving unchanged options
    // leaves the text as it was.
    tw::writeDeskOptions(ini, tw::DeskSettings{});
    QCOMPARE(ini.text(), text);
}

void TestDeskSettings::writeKeepsDefaultAndOtherSections() {
    tw::IniFile ini = tw::IniFile::parse("[default]\nnoaudio=1\n\n[stream]\nport=443\n");
    tw::DeskSettings desk;
    desk.volume = 55;
    // One changed option makes the whole group of keys appear, defaults included. The snooze key
    // comes last because writeSnooze() is called second.
    tw::writeDeskOptions(ini, desk);
    tw::writeSnooze(ini, QDateTime(QDate(2027, 1, 1), QTime(14, 35), Qt::UTC));
    const std::string text = ini.text();
    QVERIFY(text.starts_with("[default]\nnoaudio=1\n\n[stream]\nport=443\n"));
    QVERIFY(text.ends_with("[desk]\nquietHours=0\nquietFrom=23:00\nquietTo=07:00\n"
                           "quietNotifications=0\nvolume=55\nsnoozeUntil=2027-01-01T14:35:00Z\n"));

    // Back at the defaults, the stored keys follow; an ended snooze is empty.
    tw::writeDeskOptions(ini, tw::DeskSettings{});
    // An empty date clears the value but leaves the key in place; reading it back must give no
    // snooze, as the comparison below checks.
    tw::writeSnooze(ini, {});
    QVERIFY(ini.text().ends_with("volume=100\nsnoozeUntil=\n"));
    QCOMPARE(tw::readDeskSettings(ini), tw::DeskSettings{});
}

void TestDeskSettings::roundTrip() {
    tw::DeskSettings desk;
    desk.snoozeUntil = QDateTime(QDate(2027, 6, 1), QTime(8, 0), Qt::UTC);
    // The times 00:05 and 23:55 lie close to midnight on both sides, and the hours need their
    // leading zero to survive the trip.
    desk.quietHours = {true, QTime(0, 5), QTime(23, 55), false};
    desk.volume = 7;
    tw::IniFile ini;
    tw::writeDeskOptions(ini, desk);
    tw::writeSnooze(ini, desk.snoozeUntil);
    // Parsing the written text again, instead of reading the same object, checks the form that
    // would be stored in a file.
    QCOMPARE(tw::readDeskSettings(tw::IniFile::parse(ini.text())), desk);
}

void TestDeskSettings::soundSource_data() {
    QTest::addColumn<QStringList>("present"); // "work", "user", "installed"
    QTest::addColumn<QString>("expected");
    // The rows show the order of search: the working directory wins over the user folder, and that
    // one over the installed folder.
    QTest::newRow("working directory") << QStringList{u"work"_s, u"user"_s}
                                       << u"Level3Bull.wav from the working directory (~/work)"_s;
    QTest::newRow("user folder") << QStringList{u"user"_s, u"installed"_s}
                                 << u"Level3Bull.wav from ~/.local/share/tidewatch/sounds"_s;
    QTest::newRow("installed") << QStringList{u"installed"_s}
                               << u"Level3Bull.wav from /ROOT/usr/share/tidewatch/sounds"_s;
    QTest::newRow("none")
        << QStringList{}
        << u"No Level3Bull.wav found in the working directory, "
           "~/.local/share/tidewatch/sounds or /ROOT/usr/share/tidewatch/sounds"_s;
}

void TestDeskSettings::soundSource() {
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QTemporaryDir root;
    const QString home = root.filePath(u"home"_s);
    const std::filesystem::path base = root.path().toStdString();
    const tw::SoundFolders folders{base / "home/work", base / "home/.local/share/tidewatch/sounds",
                                   base / "usr/share/tidewatch/sounds"};
    // Ties the words used in the table to the real folders. All three folders are created in each
    // row, so only the presence of the file decides.
    const std::map<QString, std::filesystem::path> where{{u"work"_s, folders.workingDir},
                                                         {u"user"_s, folders.user},
                                                         {u"installed"_s, folders.installed}};
    for (const auto& [name, folder] : where) {
        QVERIFY(QDir().mkpath(QString::fromStdString(folder.string())));
        if (present.contains(name)) {
            // Opening for writing is enough to create the file. It stays empty, so the text
            // depends on its existence and not on its sound data.
            QFile f(QString::fromStdString((folder / "Level3Bull.wav").string()));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    QString text = tw::soundSourceText("Level3Bull.wav", folders, home);
    // The temporary folder has a different name on each run, so it is replaced by a fixed word.
    // Paths below home already read "~" by then and are not touched.
    text.replace(root.path(), u"/ROOT"_s);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestDeskSettings)
#include "tst_desk_settings.moc"
