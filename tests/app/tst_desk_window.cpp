// SPDX-License-Identifier: GPL-3.0-or-later
// The desk options on the window: snooze across a restart, volume, the
// "Play" buttons, the tray menu, quiet hours and the keyboard shortcuts.

#include "DeskShortcuts.h"
#include "EventListModel.h"
#include "FileContents.h"
#include "FormFixture.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::StringLiterals;
using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

using tw::test::fileContents;

// The settings file lies in the test's folder and not in the fixture's own, so a second form can
// read what the first one wrote.
FormOptions sharedSettings(const QTemporaryDir& dir, QStringList files = {}) {
    FormOptions options;
    options.settingsPath = dir.filePath(u"whales.ini"_s).toStdString();
    options.filesInWorkingDir = std::move(files);
    return options;
}

QAction* action(const FormFixture& fx, const char* name) {
    return fx.control<QAction>(name);
}

// The alert names a sound file, and a test that expects to hear it has to list that file among
// those in the working directory.
void levelAlert(FormFixture& fx) {
    fx->playLevelAlert(u"Level1Bull.wav"_s, 1, false, QString(), true);
}

} // namespace

class TestDeskWindow : public QObject {
    Q_OBJECT
private slots:
    void snoozeSurvivesARestartAndEndsOnTime();
    void snoozeEndsEarly();
    void farSnoozeIsReachedInSteps();
    void quietHoursAndVolumeAreSavedInTheirOwnSection();
    void playButtonsSayWhereTheSoundWasFound();
    void soundsThatCannotPlayAreSaidWithoutRows();
    void startWithTheDesktop();
    void startInTheTrayWithoutATray();
    void trayMenu();
    void shortcuts_data();
    void shortcuts();
};

void TestDeskWindow::snoozeSurvivesARestartAndEndsOnTime() {
    QTemporaryDir settings;
    QDateTime until;
    {
        FormFixture fx(sharedSettings(settings, {u"Level1Bull.wav"_s}));
        // The form is not shown in this test. isVisibleTo tells whether the label would be seen if
        // it were, where isVisible would be false either way.
        QVERIFY(!fx.control<QLabel>("txtSnoozed")->isVisibleTo(&*fx));
        // The time is taken before the click, and two seconds are allowed for a slow machine and
        // for the end being kept in whole seconds.
        const QDateTime chosen = QDateTime::currentDateTimeUtc();
        action(fx, "actSnoozeHour")->trigger();
        until = fx->analytics().gate().snoozeUntil();
        QVERIFY(qAbs(chosen.secsTo(until) - 3600) <= 2);
        levelAlert(fx);
        QVERIFY(fx.platform.sounds.isEmpty());
    }
    // Only the snooze was written: the boxes' section waits for "Save & Go Back".
    const QByteArray ini = fileContents(settings.filePath(u"whales.ini"_s));
    // The whole file is compared, so any further key or section written by the snooze fails the
    // test.
    QCOMPARE(ini, "[desk]\nsnoozeUntil=" + until.toString(Qt::ISODate).toLatin1() + '\n');

    FormFixture fx(sharedSettings(settings, {u"Level1Bull.wav"_s}));
    // The ISO text has no milliseconds, so this exact match holds because the end was a whole
    // second from the start.
    QCOMPARE(fx->analytics().gate().snoozeUntil(), until);
    auto* status = fx.control<QLabel>("txtSnoozed");
    QVERIFY(status->isVisibleTo(&*fx));
    QVERIFY(fx.control<QPushButton>("btnEndSnooze")->isVisibleTo(&*fx));
    // The file keeps the end in UTC, while the label shows it in local time.
    QCOMPARE(status->text(), u"Snoozed until "_s + until.toLocalTime().toString(u"HH:mm"_s));
    levelAlert(fx);
    QVERIFY(fx.platform.sounds.isEmpty());

    // The timer is set for the end, not slept through.
    QTimer* timer = fx->SnoozeTimer;
    QVERIFY(timer->isActive() && timer->isSingleShot());
    // A coarse timer may be off by five percent, which over an hour would be up to three minutes.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    // The time left is measured again, as part of the hour has passed since the first form
    // started.
    const qint64 left = QDateTime::currentDateTimeUtc().msecsTo(until);
    QVERIFY2(qAbs(timer->remainingTime() - left) < 2000, qPrintable(QString::number(left)));

    // Fired a second early, the snooze goes on for that second.
    tw::AlertGate& gate = fx->analytics().gate();
    // The gate's clock is replaced and the timer's slot called by hand, so the end can be tested
    // without an hour of waiting.
    gate.setClock([until] { return until.addSecs(-1); });
    fx->SnoozeTimerTimer(timer);
    QVERIFY(status->isVisibleTo(&*fx));
    // The timer is set again for exactly what is left, 1000 ms.
    QVERIFY(timer->isActive() && timer->interval() == 1000);

    // At the very second of the end the snooze is over: the end itself no longer belongs to it.
    gate.setClock([until] { return until; });
    fx->SnoozeTimerTimer(timer);
    QVERIFY(!status->isVisibleTo(&*fx));
    QVERIFY(!timer->isActive());
    levelAlert(fx);
    // Just one sound is on the list. The alerts refused during the snooze are dropped, not saved
    // up for its end.
    QCOMPARE(fx.platform.sounds, QStringList{u"Level1Bull.wav"_s});
}

void TestDeskWindow::snoozeEndsEarly() {
    FormFixture fx;
    QCOMPARE(fx.control<QPushButton>("btnSnooze")->menu(),
             fx.control<QMenu>("SnoozeMenu")); // beside "Mute alerts"
    // The menu's action, the button beside the label and the timer all follow the one gate, which
    // the checks below go through in turn.
    action(fx, "actSnoozeQuarterHour")->trigger();
    QVERIFY(fx->analytics().gate().snoozed());
    QVERIFY(action(fx, "actEndSnooze")->isEnabled());
    fx.control<QPushButton>("btnEndSnooze")->click();
    QVERIFY(!fx->analytics().gate().snoozed());
    QVERIFY(!fx->SnoozeTimer->isActive());
    QVERIFY(!fx.control<QLabel>("txtSnoozed")->isVisibleTo(&*fx));
    QVERIFY(!action(fx, "actEndSnooze")->isEnabled());
    // Ending the snooze keeps the key and empties its value, so the next start finds no end to
    // wait for.
    QCOMPARE(fileContents(fx.settingsPath()), "[desk]\nsnoozeUntil=\n");
}

// A timer takes its interval as an int of milliseconds, which reaches about 24.8 days. A later end
// is approached in steps of at most that length.
void TestDeskWindow::farSnoozeIsReachedInSteps() {
    FormOptions options;
    options.iniText = "[desk]\nsnoozeUntil=2099-01-01T08:00:00Z\n";
    FormFixture fx(options);
    QVERIFY(fx->analytics().gate().snoozed());
    QCOMPARE(fx->SnoozeTimer->interval(), std::numeric_limits<int>::max());
    // The first step is made to run out by hand. As 2099 is still far off, the snooze holds and
    // the timer starts on the next step.
    fx->SnoozeTimerTimer(fx->SnoozeTimer);
    QVERIFY(fx->analytics().gate().snoozed() && fx->SnoozeTimer->isActive());
}

void TestDeskWindow::quietHoursAndVolumeAreSavedInTheirOwnSection() {
    QTemporaryDir settings;
    {
        FormFixture fx(sharedSettings(settings));
        // The start sets the volume exactly once, at full, as no saved value exists.
        QCOMPARE(fx.platform.soundVolumes, std::vector<double>{1.0});
        fx.control<tw::TCheckBox>("chkQuietHours")->setChecked(true);
        fx.control<QTimeEdit>("txtQuietFrom")->setTime(QTime(22, 30));
        fx.control<QTimeEdit>("txtQuietTo")->setTime(QTime(6, 0));
        fx.control<tw::TCheckBox>("chkQuietNotifications")->setChecked(true);
        // The gate follows the boxes at once, before anything is saved. The hours run over
        // midnight, from 22:30 to 6:00 the next morning.
        QCOMPARE(fx->analytics().gate().quietHours(),
                 (tw::QuietHours{true, QTime(22, 30), QTime(6, 0), true}));
        fx.control<QSlider>("trkVolume")->setValue(40);
        // The slider counts in percent and the player from 0 to 1, so 40 becomes 0.4. This too
        // takes effect before saving.
        QCOMPARE(fx.platform.soundVolumes.back(), 0.4);
        QCOMPARE(fx.control<QLabel>("txtVolume")->text(), u"40 %"_s);
        // Nothing in the steps above presses a save button; this click does.
        fx.control<QPushButton>("RzButton1")->click();
    }
    const QByteArray ini = fileContents(settings.filePath(u"whales.ini"_s));
    QVERIFY(ini.startsWith("[default]\nautoconnect=1\n"));
    // The [desk] section follows the last key of [default] directly and has no snoozeUntil, as no
    // snooze was set here.
    QVERIFY(ini.endsWith("alertShort=1\n[desk]\nquietHours=1\nquietFrom=22:30\nquietTo=06:00\n"
                         "quietNotifications=1\nvolume=40\n"));

    FormFixture fx(sharedSettings(settings));
    QCOMPARE(fx.control<QSlider>("trkVolume")->value(), 40);
    // The saved volume must reach the player at the start and not only the slider.
    QCOMPARE(fx.platform.soundVolumes.back(), 0.4);
    QCOMPARE(fx->analytics().gate().quietHours(),
             (tw::QuietHours{true, QTime(22, 30), QTime(6, 0), true}));
}

void TestDeskWindow::playButtonsSayWhereTheSoundWasFound() {
    FormOptions options;
    // Only these three files exist in the working directory, so the buttons for other sounds have
    // to report a miss.
    options.filesInWorkingDir = {u"Level3Bull.wav"_s, u"short.wav"_s, u"liquidation.wav"_s};
    FormFixture fx(options);
    // Asked for by the user: muted and snoozed, it still plays.
    fx.control<tw::TCheckBox>("chkNoAudioAlert")->setChecked(true);
    action(fx, "actSnoozeHour")->trigger();
    auto* found = fx.control<QLabel>("txtSoundFound");
    // The note names the folder as well, so a user with several copies of a sound can tell which
    // one is played.
    const QString workingDir = u"the working directory ("_s + fx.dir.path() + u')';

    // The button takes turns between the two sides of its level: the first press plays the Bull
    // sound, the second goes for the Bear one.
    fx.control<QPushButton>("btnPlayLevel3")->click();
    QCOMPARE(fx.platform.sounds, QStringList{u"Level3Bull.wav"_s});
    QCOMPARE(found->text(), u"Level3Bull.wav from "_s + workingDir);
    // The next press is the sell side's, which is nowhere.
    fx.control<QPushButton>("btnPlayLevel3")->click();
    // The count stays at one: a sound that is not found is never handed to the player.
    QCOMPARE(fx.platform.sounds.size(), 1);
    // More places follow after the comma, and they may differ between machines, so just the
    // beginning is compared.
    QVERIFY2(found->text().startsWith(u"No Level3Bear.wav found in the working directory, "_s),
             qPrintable(found->text()));
    fx.control<QPushButton>("btnPlayShort")->click();
    QCOMPARE(fx.platform.sounds.last(), u"short.wav"_s);
    QCOMPARE(found->text(), u"short.wav from "_s + workingDir);
    fx.control<QPushButton>("btnPlayLong")->click();
    // The count is now two, for Level3Bull and short, and the missing long.wav adds nothing.
    QCOMPARE(fx.platform.sounds.size(), 2);
    QVERIFY(found->text().startsWith(u"No long.wav found"_s));
    fx.control<QPushButton>("btnPlayLiquidation")->click();
    QCOMPARE(fx.platform.sounds.last(), u"liquidation.wav"_s);
    QCOMPARE(found->text(), u"liquidation.wav from "_s + workingDir);
    for (const char* name : {"btnPlayLevel1", "btnPlayLevel2", "btnPlayLevel4", "btnPlayLevel5"})
        QCOMPARE(fx.control<QPushButton>(name)->text(), u"Play"_s);
}

void TestDeskWindow::soundsThatCannotPlayAreSaidWithoutRows() {
    const QString reason = u"no sound server is running (PipeWire or PulseAudio)"_s;
    const QString said = u"Sounds cannot play: "_s + reason + u'.';
    // The rows a form has where sounds work are counted first, so the comparison does not depend
    // on how many a start writes.
    int heardRows = 0;
    {
        FormFixture heard;
        heardRows = heard->eventList().count();
        // Where the player reports no problem the pane is hidden.
        QVERIFY(heard.control<tw::TStatusPane>("txtSoundOff")->isHidden());
    }
    FormOptions options;
    options.filesInWorkingDir = {u"Level3Bull.wav"_s};
    // The platform reports this reason from the start, before the form has tried any sound.
    options.soundProblem = reason;
    FormFixture fx(options);
    auto* pane = fx.control<tw::TStatusPane>("txtSoundOff");
    QVERIFY(!pane->isHidden());
    QCOMPARE(pane->caption(), u"No sound"_s);
    QCOMPARE(pane->toolTip(), said);
    // The tooltip alone would not reach a screen reader, so the caption is also the accessible
    // name and the reason the description.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), u"No sound"_s);
    QCOMPARE(face->text(QAccessible::Description), said);
    // No row says it: the list is as it is where sounds play.
    QCOMPARE(fx->eventList().count(), heardRows);

    // "Play" still tries, and its note says the sound was not heard.
    fx.control<QPushButton>("btnPlayLevel3")->click();
    // The list records what was handed to the player, so the file is there even though it could
    // not be heard.
    QCOMPARE(fx.platform.sounds, QStringList{u"Level3Bull.wav"_s});
    // The note first says where the file was found and then why it is silent, so the user does not
    // go looking for a missing file.
    QCOMPARE(fx.control<QLabel>("txtSoundFound")->text(),
             u"Level3Bull.wav from the working directory ("_s + fx.dir.path() + u"). "_s + said);

    // A sound server that comes up takes the word away; one that goes brings it back.
    fx.platform.setSoundProblem({});
    QVERIFY(pane->isHidden());
    // The old reason goes together with the pane and does not linger in a hidden tooltip.
    QVERIFY(pane->toolTip().isEmpty());
    fx.platform.setSoundProblem(u"the sound server offers no output device"_s);
    QVERIFY(!pane->isHidden());
    // The tooltip gives the new reason and not the one from the start.
    QCOMPARE(pane->toolTip(), u"Sounds cannot play: the sound server offers no output device."_s);
    QCOMPARE(fx->eventList().count(), heardRows);
}

void TestDeskWindow::startWithTheDesktop() {
    QTemporaryDir config;
    const QString entry = config.filePath(u"autostart/tidewatch.desktop"_s);
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    // The path is captured by reference, which holds because entry outlives the forms made from
    // these options and from their copy.
    options.configure = [&entry](tw::AppConfig& c) { c.autostartFile = entry.toStdString(); };
    {
        // A form without an autostart file has nothing to write to, so the box is not offered.
        FormFixture plain;
        QVERIFY(plain.control<tw::TCheckBox>("chkAutostart")->isHidden());
    }
    FormFixture fx(options);
    fx->show(); // Esc is a shortcut of a shown window
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    auto* start = fx.control<tw::TCheckBox>("chkAutostart");
    auto* tray = fx.control<tw::TCheckBox>("chkAutostartTray");
    QVERIFY(!start->isHidden() && !start->isChecked());
    // Starting in the tray makes sense only with autostart on, so its box waits for the other one.
    QVERIFY(!tray->isEnabled());
    // Opens the settings page and leaves it by the button that saves. The boxes write no entry
    // before that.
    const auto save = [&fx] {
        fx.control<QPushButton>("Button3")->click();
        fx.control<QPushButton>("RzButton1")->click();
    };

    fx.control<QPushButton>("Button3")->click();
    start->setChecked(true);
    // This first round is done step by step and not through save(), to see the tray box become
    // usable before anything is written.
    QVERIFY(tray->isEnabled());
    fx.control<QPushButton>("RzButton1")->click();
    const QString settings = QString::fromStdString(fx.config.settingsPath.string());
    QByteArray text = fileContents(entry);
    // The line break right after the settings path shows that no further argument follows.
    QVERIFY2(text.contains("\nExec=") &&
                 text.contains(QByteArray(" --config " + settings.toUtf8() + "\n")),
             text.constData());
    QVERIFY(!text.contains("--tray"));

    tray->setChecked(true);
    save();
    // The second save rewrites the existing entry, with the tray switch as its last argument.
    QVERIFY(fileContents(entry).contains(" --tray\n"));

    // Esc leaves the entry as it is and the boxes as they were.
    fx.control<QPushButton>("Button3")->click();
    start->setChecked(false);
    // Escape goes to the box that was just changed, while it has to act on the whole page.
    QTest::keyClick(start, Qt::Key_Escape);
    // Both boxes go back to the saved state, so a later save does not carry the abandoned change
    // along.
    QVERIFY(start->isChecked() && tray->isChecked());
    QVERIFY(QFile::exists(entry));

    {
        // The next start reads the entry.
        FormOptions again = options;
        // The new form starts from the settings the first one saved and is given the same entry
        // file.
        again.iniText = fileContents(fx.settingsPath());
        FormFixture next(again);
        QVERIFY(next.control<tw::TCheckBox>("chkAutostart")->isChecked());
        QVERIFY(next.control<tw::TCheckBox>("chkAutostartTray")->isChecked());
    }
    start->setChecked(false);
    save();
    // Clearing the box and saving removes the entry, and the tray box is out of use again.
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!tray->isEnabled());
}

void TestDeskWindow::startInTheTrayWithoutATray() {
    FormOptions options;
    // The fixture is told not to start the form as if painted, so ShowAtStart has to bring that
    // about.
    options.startAsPainted = false;
    options.iniText = "[default]\nautoconnect=0\n";
    options.configure = [](tw::AppConfig& c) { c.startInTray = true; };
    FormFixture fx(options);
    // The test needs a session without a tray. Where there is one it stops here, as the rest would
    // then check another case.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    fx->ShowAtStart();
    // No tray to bring it back: minimised, and started as if painted.
    QTRY_VERIFY(fx->isMinimized());
    // The sockets exist once the start has run its course. A minimised window may never be
    // painted, so the start cannot wait for a paint.
    QTRY_VERIFY(fx->WebSockets != nullptr);
}

void TestDeskWindow::trayMenu() {
    FormFixture fx;
    auto* menu = fx.control<QMenu>("TrayMenu");
    QStringList texts;
    // Separators are written as a dash, so one comparison covers the texts, their order and their
    // grouping.
    for (const QAction* item : menu->actions())
        texts << (item->isSeparator() ? u"-"_s : item->text());
    QCOMPARE(texts,
             (QStringList{u"Hide"_s, u"Mute alerts"_s, u"Snooze alerts"_s, u"-"_s, u"Quit"_s}));
    QCOMPARE(fx.control<QSystemTrayIcon>("MyTrayicon")->contextMenu(), menu);

    // The menu entry and the box in the window mirror each other, which is tried once in each
    // direction.
    action(fx, "actMute")->trigger();
    QVERIFY(fx.control<tw::TCheckBox>("chkNoAudioAlert")->isChecked());
    fx.control<tw::TCheckBox>("chkNoAudioAlert")->setChecked(false);
    QVERIFY(!action(fx, "actMute")->isChecked());

    // A left click on the icon shows a hidden window and hides a shown one.
    fx->MyTrayiconClick(nullptr);
    QVERIFY(fx->isVisible());
    // The text is brought up to date just before the menu opens. The menu is not opened here, so
    // the signal is sent by hand.
    emit menu->aboutToShow();
    QCOMPARE(action(fx, "actShowHide")->text(), u"Hide"_s);
    action(fx, "actShowHide")->trigger();
    QVERIFY(!fx->isVisible());
    emit menu->aboutToShow();
    QCOMPARE(action(fx, "actShowHide")->text(), u"Show"_s);

    bool quit = false;
    // Quitting is replaced by a flag, as the real thing would end the test program.
    fx->QuitProgram = [&quit] { quit = true; };
    action(fx, "actQuit")->trigger();
    QVERIFY(quit);
}

void TestDeskWindow::shortcuts_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("tooltipOf"); // the button that names the keys
    QTest::newRow("mute") << u"Ctrl+M"_s << u"muted"_s << u"chkNoAudioAlert"_s;
    QTest::newRow("export") << u"Ctrl+E"_s << u"export asked"_s << QString();
    QTest::newRow("preferences") << u"Ctrl+,"_s << u"settings page"_s << u"Button3"_s;
    QTest::newRow("quit") << u"Ctrl+Q"_s << u"quit"_s << QString();
    QTest::newRow("compact mode") << u"F11"_s << u"compact"_s << u"cmdExpand"_s;
    QTest::newRow("chart") << u"Ctrl+G"_s << u"chart shown"_s << u"cmdChart"_s;
    QTest::newRow("tape") << u"Ctrl+T"_s << u"tape shown"_s << u"cmdTape"_s;
    // The rows must cover the whole table: a shortcut added there fails here until it gets a row
    // of its own.
    QCOMPARE(tw::DeskShortcuts.size(), 7u);
}

void TestDeskWindow::shortcuts() {
    QFETCH(QString, keys);
    QFETCH(QString, effect);
    QFETCH(QString, tooltipOf);
    FormFixture fx;
    bool exportAsked = false;
    bool quit = false;
    // An empty name is what a file dialog returns when cancelled. No dialog opens to block the
    // test, and no file is asked for.
    fx->ExportFileDialog = [&exportAsked] {
        exportAsked = true;
        return QString();
    };
    fx->QuitProgram = [&quit] { quit = true; };
    fx->show();
    // Shortcuts work only in the active window, so the keys wait until it is.
    fx->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&*fx));

    QTest::keySequence(&*fx, QKeySequence(keys));
    // The effects are read once, after the keys. Quitting counts only if the window has gone as
    // well.
    const QHash<QString, bool> effects{
        {u"muted"_s, fx.control<tw::TCheckBox>("chkNoAudioAlert")->isChecked()},
        {u"export asked"_s, exportAsked},
        {u"settings page"_s, fx.control<QStackedWidget>("MainPageControl")->currentIndex() == 1},
        {u"quit"_s, quit && !fx->isVisible()},
        {u"compact"_s, fx.control<tw::TStatusBar>("Statusbar")->Tag == 1},
        {u"chart shown"_s, !fx.control<QWidget>("ChartPane1")->isHidden()},
        {u"tape shown"_s, !fx.control<QWidget>("TapePane1")->isHidden()},
    };
    // Each row checks all seven effects: its own must have happened and the other six must not, so
    // keys that set off two actions are caught.
    for (auto it = effects.begin(); it != effects.end(); ++it)
        QVERIFY2(it.value() == (it.key() == effect), qPrintable(it.key()));
    if (!tooltipOf.isEmpty()) {
        const QString tip = fx.control<QWidget>(tooltipOf.toLatin1().constData())->toolTip();
        // The tooltip ends with the keys as the platform writes them, such as (Ctrl+M), so a
        // changed shortcut cannot leave an old hint behind.
        QVERIFY2(
            tip.endsWith(u" ("_s + QKeySequence(keys).toString(QKeySequence::NativeText) + u')'),
            qPrintable(tip));
    }
}

QTEST_MAIN(TestDeskWindow)
#include "tst_desk_window.moc"
