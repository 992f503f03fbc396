// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppConfigFile.h"
#include "EventListModel.h"
#include "FileContents.h"
#include "FormFixture.h"
#include "IniFile.h"
#include "SettingsKeys.h"
#include "SmallDisk.h"
#include "Unprivileged.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <sys/stat.h>

using tw::test::FormFixture;
using tw::test::FormOptions;
using tw::test::SmallDisk;
using tw::test::Unprivileged;

namespace {

using tw::test::fileContents;

// The name is passed with its length because a string_view need not end in a null character. A
// name without a check box reads as unchecked.
bool boxChecked(const TfrmMain& form, std::string_view name) {
    auto* box =
        form.findChild<QCheckBox*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    return box && box->isChecked();
}

// Compares the whole first column and collects the text in the fourth. value() gives an empty
// string for a missing column, so short rows are no problem. The list runs from the newest row
// down.
QStringList rowsStarting(const TfrmMain& form, const QString& first) {
    QStringList texts;
    for (int i = 0; i < form.eventList().count(); ++i) {
        const QStringList& subItems = form.eventList().row(i).subItems;
        if (subItems.value(0) == first)
            texts << subItems.value(3);
    }
    return texts;
}

} // namespace

// Each test builds a real TfrmMain from an ini text or from a prepared path, works its controls
// and then looks at the check boxes, the event list and the bytes on disk. The form reads its
// settings while it is being created, so the file and settingsPath have to be ready before that;
// tests that change the path after building the fixture create a second form. Button3 opens the
// settings page and RzButton1 saves and goes back to page 0. Most texts set autoconnect=0 so that
// no connection is attempted.
class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void firstRunAppliesTheDefaults();
    void firstSaveWritesTheTwentyKeysInSaveOrder();
    void valueForms_data();
    void valueForms();
    void onlyAutoconnectOffDoesNotConnect();
    void keyInOtherCaseAndUnknownContentSurvive();
    void resetOptionRestoresHalfTheGauge();
    void failedWriteReportsAndStillReturns();
    void unsavedChangesAreLost();
    void escapeGoesBackWithoutSaving();
    void unusableFile_data();
    void unusableFile();
    void fullDiskKeepsTheOldFile();
    void byteOrderMarkIsSkippedAndKept();
    void largeFileKeepsItsUnknownContent();
    void configNotesAreStatedOnce();
};

void TestSettingsFile::firstRunAppliesTheDefaults() {
    FormFixture fx;
    // Walks the program's own key table, so a key added there is checked here without a change to
    // the test.
    for (const tw::SettingsKey& key : tw::SettingsKeys)
        QVERIFY2(boxChecked(*fx, key.checkBox) == key.defaultValue, key.key.data());
    // Autoconnect is on by default: the attempt starts during creation.
    QVERIFY(!fx.control<QPushButton>("btnConnect")->isEnabled());
    QVERIFY(!fx.control<tw::TStatusPane>("TxtMarketPrice")->isHidden());
    // Starting up only reads: the file first appears with a save.
    QVERIFY(!QFile::exists(fx.settingsPath()));
}

void TestSettingsFile::firstSaveWritesTheTwentyKeysInSaveOrder() {
    FormFixture fx;
    fx->Button3Click(fx.control<QPushButton>("Button3"));
    fx->RzButton1Click(fx.control<QPushButton>("RzButton1"));
    QCOMPARE(fx.control<QStackedWidget>("MainPageControl")->currentIndex(), 0);
    // Compared as a whole, so order, spelling and the final newline all count. Half of the twenty
    // are 1: autoconnect, marketprice, TaskbarSentiment, the five numbered alerts and the long and
    // short ones.
    const QByteArray expected = "[default]\n"
                                "autoconnect=1\nPriceTaskbar=0\nStayOnTop=0\ntransparency=0\n"
                                "marketprice=1\ntogglesentiment=0\nresetsentiment=0\nnocolors=0\n"
                                "winnotifications=0\nOnlyPumps=0\nnoaudio=0\nHideOnMinimize=0\n"
                                "TaskbarSentiment=1\nalert1=1\nalert2=1\nalert3=1\nalert4=1\n"
                                "alert5=1\nalertLong=1\nalertShort=1\n";
    QCOMPARE(fileContents(fx.settingsPath()), expected);
}

void TestSettingsFile::valueForms_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("checked");
    // "transparency" defaults to off, "alert1" to on: a value that is not an
    // integer shows the default.
    const char* forms[][3] = {{"yes", "0", "1"}, {"true", "0", "1"}, {"2", "1", "1"},
                              {"-1", "1", "1"},  {"0x10", "1", "1"}, {"$1F", "1", "1"},
                              {"0", "0", "0"},   {"00", "0", "0"},   {"", "0", "1"}};
    // Each entry holds the text, then the state it gives for transparency, then for alert1. "2" is
    // checked for both and "00" for neither, while "yes" and the empty text give 0 and 1, the two
    // defaults.
    for (const auto& form : forms) {
        QTest::addRow("transparency=%s", form[0])
            << QByteArray("transparency") << QByteArray(form[0]) << (form[1][0] == '1');
        QTest::addRow("alert1=%s", form[0])
            << QByteArray("alert1") << QByteArray(form[0]) << (form[2][0] == '1');
    }
}

void TestSettingsFile::valueForms() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, checked);
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n" + key + "=" + value + "\n";
    FormFixture fx(options);
    const std::string name = key == "alert1" ? "ChkLevel1" : "chkTransparency";
    QCOMPARE(boxChecked(*fx, name), checked);
}

void TestSettingsFile::onlyAutoconnectOffDoesNotConnect() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    FormFixture fx(options);
    QVERIFY(!fx.control<tw::TCheckBox>("chkAutoconnect")->isChecked());
    // The button is disabled while an attempt is under way, so an enabled one shows that none was
    // started.
    QVERIFY(fx.control<QPushButton>("btnConnect")->isEnabled());
    // These keys are missing from the file and default to on: a section with one key does not
    // switch the others off.
    QVERIFY(fx.control<tw::TCheckBox>("chkDontDisplayMarketPrice")->isChecked());
    QVERIFY(fx.control<tw::TCheckBox>("chkLongAlert")->isChecked());
}

void TestSettingsFile::keyInOtherCaseAndUnknownContentSurvive() {
    FormOptions options;
    options.iniText = "[DEFAULT]\nautoconnect=0\nSTAYONTOP=1\ncolour=blue\n\n"
                      "[stream]\nhost=127.0.0.1\n";
    FormFixture fx(options);
    // Section and key are both found although their case differs from the program's own spelling.
    QVERIFY(fx.control<tw::TCheckBox>("chkStayOnTop")->isChecked());
    QVERIFY(fx->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    fx.control<tw::TCheckBox>("chkStayOnTop")->setChecked(false);
    fx->RzButton1Click(fx.control<QPushButton>("RzButton1"));
    const QByteArray saved = fileContents(fx.settingsPath());
    // The key keeps the spelling the user gave it.
    QVERIFY(saved.startsWith("[DEFAULT]\nautoconnect=0\nSTAYONTOP=0\ncolour=blue\n"));
    // Keys the file lacked go to the end of their own section, before the blank line, so that they
    // do not land in [stream].
    QVERIFY(saved.endsWith("alertShort=1\n\n[stream]\nhost=127.0.0.1\n"));
    QCOMPARE(saved.count("\n[stream]\n"), 1);
}

void TestSettingsFile::resetOptionRestoresHalfTheGauge() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\nresetsentiment=1\n";
    FormFixture fx(options);
    QVERIFY(fx.control<tw::TCheckBox>("chkResetSentimentIndicator")->isChecked());
    // Reading the option has to do more than tick the box: its effect on BullBuy is applied at
    // startup too.
    QCOMPARE(fx->BullBuy, 500);
}

void TestSettingsFile::failedWriteReportsAndStillReturns() {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    FormFixture fx(options);
    // A folder nobody can write to, whoever runs the test: one below a file.
    QFile blocker(fx.dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = fx.dir.filePath(QStringLiteral("blocker/whales.ini"));
    // The fixture's own form was built with the old path. Only the form created next, from the
    // changed configuration, saves to the target.
    fx.config.settingsPath = target.toStdString();
    TfrmMain form(fx.platform, fx.data.get(), fx.config);
    QStringList errors;
    // Catches whatever would be reported through an error box. The list has to stay empty, because
    // the failure belongs in the event list.
    form.ErrorBox = [&](const QString& message) { errors << message; };
    form.Button3Click(tw::test::control<QPushButton>(form, "Button3"));
    tw::test::control<tw::TCheckBox>(form, "chkStayOnTop")->setChecked(true);
    form.RzButton1Click(tw::test::control<QPushButton>(form, "RzButton1"));
    QCOMPARE(tw::test::control<QStackedWidget>(form, "MainPageControl")->currentIndex(), 0);
    // One row naming the file and the reason, as every failed write of it.
    QVERIFY(errors.isEmpty());
    const QStringList rows = rowsStarting(form, "Settings error");
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().startsWith(QStringLiteral("Unable to write to ") + target + u": "),
             qPrintable(rows.first()));
    // A failed save does not undo the change in the running window.
    QVERIFY(tw::test::control<tw::TCheckBox>(form, "chkStayOnTop")->isChecked());
}

void TestSettingsFile::unsavedChangesAreLost() {
    const QByteArray text = "[default]\nautoconnect=0\nStayOnTop=0\n";
    FormOptions options;
    options.iniText = text;
    FormFixture fx(options);
    fx->show();
    fx.control<tw::TCheckBox>("chkStayOnTop")->setChecked(true);
    fx->close();
    // The first form is destroyed completely before the file is compared, so a save in its
    // destructor would be noticed as well.
    fx.form.reset();
    // The next window reads the very file the first one would have saved to.
    QCOMPARE(fileContents(fx.settingsPath()), text);
    TfrmMain again(fx.platform, fx.data.get(), fx.config);
    QVERIFY(!tw::test::control<tw::TCheckBox>(again, "chkStayOnTop")->isChecked());
}

void TestSettingsFile::escapeGoesBackWithoutSaving() {
    const QByteArray text = "[default]\nautoconnect=0\nStayOnTop=0\n";
    FormOptions options;
    options.iniText = text;
    FormFixture fx(options);
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    auto* pages = fx.control<QStackedWidget>("MainPageControl");
    // Esc on the first page does nothing.
    QTest::keyClick(fx.form.get(), Qt::Key_Escape);
    // Still on page 0, so Esc neither closed the window nor changed the page.
    QCOMPARE(pages->currentIndex(), 0);

    fx.control<QPushButton>("Button3")->click();
    QCOMPARE(pages->currentIndex(), 1);
    auto* onTop = fx.control<tw::TCheckBox>("chkStayOnTop");
    auto* colours = fx.control<tw::TCheckBox>("chkNoColors");
    auto* volume = fx.control<QSlider>("trkVolume");
    onTop->setChecked(true);
    colours->setChecked(true);
    // The slider started at 100, its value without a key in the file, so going back has to undo 40
    // as well as the two boxes.
    volume->setValue(40);
    fx.control<QLineEdit>("txtListenerSecret")->setText("typed, not saved");
    QVERIFY(fx->windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // applied at once
    // The key goes to a control that has the focus, not to the window, so this also shows that Esc
    // works from within the page.
    colours->setFocus();
    QTest::keyClick(colours, Qt::Key_Escape);

    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(fileContents(fx.settingsPath()), text);
    // As they were when the page opened, their click actions run again.
    QVERIFY(!onTop->isChecked());
    QVERIFY(!fx->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!colours->isChecked());
    QCOMPARE(volume->value(), 100);
    // The restored 100 is passed on to the platform as 1.0; moving the slider back alone would
    // leave the sound at the lower volume.
    QCOMPARE(fx.platform.soundVolumes.back(), 1.0);
    QVERIFY(fx.control<QLineEdit>("txtListenerSecret")->text().isEmpty());

    // "Save & Go Back" keeps what the page shows, as before.
    fx.control<QPushButton>("Button3")->click();
    // The same box that Esc has just reset: a later save must write the new state and not the
    // remembered one.
    colours->setChecked(true);
    fx.control<QPushButton>("RzButton1")->click();
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(fileContents(fx.settingsPath()).contains("nocolors=1"));
    QVERIFY(colours->isChecked());
}

void TestSettingsFile::unusableFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("folder") << "folder"
                            << "a folder";
    QTest::newRow("named pipe") << "named pipe"
                                << "not a regular file";
    QTest::newRow("unreadable") << "unreadable"
                                << "Permission denied";
}

void TestSettingsFile::unusableFile() {
    QFETCH(QString, kind);
    QFETCH(QString, why);
    FormFixture fx;
    const QString path = fx.settingsPath();
    const QByteArray text = "[default]\nautoconnect=0\nStayOnTop=1\n";
    if (kind == "folder") {
        QVERIFY(QDir(fx.dir.path()).mkdir("whales.ini"));
    } else if (kind == "named pipe") {
        // Opening a pipe for reading blocks until a writer comes, and there is none here. The test
        // ends only if the program looks at the kind of file first.
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // Write-only is the awkward case: the program could open the file for writing, but it
        // would lose contents it was never able to read.
        QVERIFY(f.setPermissions(QFileDevice::WriteOwner)); // mode 200
    }
    // Root may read a file of mode 200, so the form has to run as an ordinary user. File and
    // folder are handed over first, so that ownership is not what stops the save.
    Unprivileged::giveAway(path.toStdString());
    Unprivileged::giveAway(fx.dir.path().toStdString());
    {
        Unprivileged user;
        QVERIFY(user.ok());
        // Declared after the user object, so the form is destroyed before it.
        TfrmMain form(fx.platform, fx.data.get(), fx.config);
        QStringList errors;
        form.ErrorBox = [&](const QString& message) { errors << message; };

        // The unreadable file holds StayOnTop=1, yet the default has to show: nothing of the file
        // is used.
        for (const tw::SettingsKey& key : tw::SettingsKeys)
            QVERIFY2(boxChecked(form, key.checkBox) == key.defaultValue, key.key.data());
        QCOMPARE(
            rowsStarting(form, "Settings error"),
            QStringList{QStringLiteral("Settings file %1 cannot be read (%2); using the defaults")
                            .arg(path, why)});

        form.Button3Click(tw::test::control<QPushButton>(form, "Button3"));
        tw::test::control<tw::TCheckBox>(form, "chkStayOnTop")->setChecked(false);
        form.RzButton1Click(tw::test::control<QPushButton>(form, "RzButton1"));
        QCOMPARE(tw::test::control<QStackedWidget>(form, "MainPageControl")->currentIndex(), 0);
        QVERIFY(errors.isEmpty());
        QCOMPARE(rowsStarting(form, "Settings error").first(), // the newest
                 QStringLiteral("Unable to write to %1: it cannot be read (%2), so it is left as "
                                "it is")
                     .arg(path, why));
    }
    const QFileInfo after(path);
    if (kind == "folder") {
        QVERIFY(after.isDir());
        // An empty folder shows that no new file was put inside it under another name.
        QVERIFY(QDir(path).isEmpty());
    } else if (kind == "named pipe") {
        QVERIFY(std::filesystem::is_fifo(path.toStdString()));
    } else {
        // Mode 200 hides the contents from an ordinary user, the test included.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(fileContents(path), text);
    }
    // Hidden and system entries are listed too: QDir counts a named pipe as a system entry, and a
    // temporary file left by the failed save may be hidden. Only the original name may remain.
    const QStringList left =
        QDir(fx.dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    QCOMPARE(left, QStringList{"whales.ini"});
}

void TestSettingsFile::fullDiskKeepsTheOldFile() {
    SmallDisk disk(64);
    // Mounting takes privileges the test may not have, so it is skipped rather than failed.
    if (!disk.ok())
        QSKIP("mounting a small tmpfs is not allowed here");
    FormFixture fx;
    const std::filesystem::path path = disk.root() / "whales.ini";
    // Only one key so far: the saved file is larger than the old one.
    const QByteArray old = "[default]\nautoconnect=0\n; " + QByteArray(8000, '=') + "\n";
    {
        QFile f(QString::fromStdString(path.string()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // Filled only after the old file is written and closed, so that one is complete and there is
    // no room for another.
    QVERIFY(disk.fill());
    fx.config.settingsPath = path;
    TfrmMain form(fx.platform, fx.data.get(), fx.config);
    QStringList errors;
    form.ErrorBox = [&](const QString& message) { errors << message; };
    tw::test::control<tw::TCheckBox>(form, "chkStayOnTop")->setChecked(true);
    form.RzButton1Click(tw::test::control<QPushButton>(form, "RzButton1"));
    QVERIFY(errors.isEmpty());
    const QStringList rows = rowsStarting(form, "Settings error");
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().startsWith(QStringLiteral("Unable to write to ") +
                                     QString::fromStdString(path) + u": "),
             qPrintable(rows.first()));
    // Byte for byte the old text: a save that emptied the file before writing would have lost it
    // here.
    QCOMPARE(fileContents(QString::fromStdString(path)), old);
}

void TestSettingsFile::byteOrderMarkIsSkippedAndKept() {
    FormOptions options;
    // The three bytes are the UTF-8 byte order mark, directly before the section name. If they
    // were taken as part of that line, the section would not be found and StayOnTop=1 would have
    // no effect.
    options.iniText = "\xEF\xBB\xBF[default]\r\nautoconnect=0\r\nStayOnTop=1\r\n";
    FormFixture fx(options);
    QVERIFY(fx.control<tw::TCheckBox>("chkStayOnTop")->isChecked());
    fx->RzButton1Click(fx.control<QPushButton>("RzButton1"));
    const QByteArray saved = fileContents(fx.settingsPath());
    // The mark and the CRLF line ends come back unchanged, while the keys added by the save end in
    // a plain newline.
    QVERIFY(saved.startsWith(options.iniText));
    // A second section would mean that the save did not recognise the first one behind the mark.
    QCOMPARE(saved.count("[default]"), 1);
    QVERIFY(saved.endsWith("alertShort=1\n"));
}

void TestSettingsFile::largeFileKeepsItsUnknownContent() {
    // Megabytes of what the program does not know, around its own section.
    QByteArray head = "; notes\n";
    for (int i = 0; i < 20000; ++i)
        head += "[n" + QByteArray::number(i) + "]\nk=" + QByteArray(40, 'h') + "\n";
    QByteArray tail = "\n[junk]\n";
    for (int i = 0; i < 100000; ++i)
        tail += "key" + QByteArray::number(i) + " = " + QByteArray(30, 'v') + "\r\n";
    // No newline at the end, and the save must not add one: the comparison below includes the last
    // byte.
    tail += "last line without end";
    FormOptions options;
    options.iniText = head + "[default]\nautoconnect=0\nnoaudio=1\n" + tail;
    FormFixture fx(options);
    QVERIFY(fx.control<tw::TCheckBox>("chkNoAudioAlert")->isChecked());
    fx.control<tw::TCheckBox>("chkNoAudioAlert")->setChecked(false);
    fx->RzButton1Click(fx.control<QPushButton>("RzButton1"));

    const QByteArray saved = fileContents(fx.settingsPath());
    // noaudio changes where it stands, as the second key, and the eighteen missing keys follow in
    // save order. Head and tail have to come back exactly, including the CRLF ends in [junk].
    QVERIFY(saved == head +
                         "[default]\nautoconnect=0\nnoaudio=0\nPriceTaskbar=0\nStayOnTop=0\n"
                         "transparency=0\nmarketprice=1\ntogglesentiment=0\nresetsentiment=0\n"
                         "nocolors=0\nwinnotifications=0\nOnlyPumps=0\nHideOnMinimize=0\n"
                         "TaskbarSentiment=1\nalert1=1\nalert2=1\nalert3=1\nalert4=1\nalert5=1\n"
                         "alertLong=1\nalertShort=1\n" +
                         tail);
}

void TestSettingsFile::configNotesAreStatedOnce() {
    FormFixture fx;
    const tw::AppConfig read = tw::readAppConfig(
        tw::IniFile::parse("[listener]\nport=70000\n[stream]\ncafile=/nonexistent/ca.pem\n"));
    // Only the notes are taken over, not the rest of the settings read. A valid port ends at
    // 65535, so 70000 yields one note and the missing CA file the other.
    fx.config.notes = read.notes;
    TfrmMain form(fx.platform, fx.data.get(), fx.config);
    // The complete list is compared, so a note shown twice fails just like a missing one.
    QCOMPARE(rowsStarting(form, "Settings error"),
             QStringList({"Listener port 70000 is not a valid port; using 80",
                          "CA file /nonexistent/ca.pem cannot be read; using the system's trusted "
                          "roots"}));
}

// The forms are widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
