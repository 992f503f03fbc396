// SPDX-License-Identifier: GPL-3.0-or-later
// The window's part of the desk options: snooze, quiet hours, volume, the
// "Play" buttons, the tray menu and the keyboard shortcuts.

#include "DeskSettings.h"
#include "DeskShortcuts.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "SoundSourceText.h"
#include "unit1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// Sized around GroupBoxDesk, which sits at 16, 392 and measures 710 by 130: 16 + 710 + 16 = 742
// across, and 392 + 130 + 8 = 530 down. Moving or growing that box means changing these too.
constexpr int SettingsPanelWidth = 742;
constexpr int SettingsPanelHeight = 530; // the listener's group goes below
const QString SnoozeTimeFormat = QStringLiteral("HH:mm");
// QTimer takes its interval as an int of milliseconds, so one run can last about 24.8 days at
// most.
constexpr qint64 MaxTimerMs = std::numeric_limits<int>::max();

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression. The names are more than labels: findChild() and btnPlaySoundClick() look objects up
// by them.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Passes the length along because a string_view need not end in a null character.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// What a "Play" button plays: the level's sounds, or a signal's.
struct PlayButton {
    // Also the button's object name, by which btnPlaySoundClick() finds this row again.
    const char* name;
    const char* box; // nullptr: a sound no option box stands for
    int level;       // 0: a signal's or a liquidation's sound
    // For a level this is only the stem, completed with "Bull.wav" or "Bear.wav" when played; with
    // level 0 it is the whole file name.
    const char* sound;
};

// clang-format off
constexpr std::array<PlayButton, 8> PlayButtons{{
    {"btnPlayLevel1", "ChkLevel1",     1, "Level1"},
    {"btnPlayLevel2", "ChkLevel2",     2, "Level2"},
    {"btnPlayLevel3", "ChkLevel3",     3, "Level3"},
    {"btnPlayLevel4", "ChkLevel4",     4, "Level4"},
    {"btnPlayLevel5", "ChkLevel5",     5, "Level5"},
    {"btnPlayLong",   "chkLongAlert",  0, "long.wav"},
    {"btnPlayShort",  "chkShortAlert", 0, "short.wav"},
    {"btnPlayLiquidation", nullptr,    0, "liquidation.wav"},
}};
// clang-format on

} // namespace

// Runs once the main controls exist, since it reaches into the layouts around chkNoAudioAlert,
// Statusbar, btnToggle and TabSheet4. The order inside matters too: the snooze menu comes before
// the button and the tray menu that show it, and BuildShortcuts() before BuildTrayMenu(), which
// looks up the actions made there.
void TfrmMain::BuildDesk() {
    // Kept as a callable member that QuitClick() runs after the window has agreed to close.
    QuitProgram = [] { QCoreApplication::quit(); };

    // Snooze: beside "Mute alerts" and in the tray menu.
    SnoozeMenu = named(new QMenu(QStringLiteral("Snooze alerts"), this), "SnoozeMenu");
    // The length is captured by value, because the menu item outlives this call.
    const auto snoozeItem = [this](const char* name, const QString& text, tw::SnoozeLength length) {
        QAction* item = SnoozeMenu->addAction(text, this, [this, length] { SnoozeClick(length); });
        item->setObjectName(QString::fromLatin1(name));
    };
    snoozeItem("actSnoozeQuarterHour", QStringLiteral("15 minutes"), tw::SnoozeLength::QuarterHour);
    snoozeItem("actSnoozeHour", QStringLiteral("1 hour"), tw::SnoozeLength::Hour);
    snoozeItem("actSnoozeMorning", QStringLiteral("Until 08:00"), tw::SnoozeLength::Morning);
    SnoozeMenu->addSeparator();
    QAction* endSnooze = SnoozeMenu->addAction(QStringLiteral("End snooze"), this,
                                               [this] { btnEndSnoozeClick(nullptr); });
    endSnooze->setObjectName(QStringLiteral("actEndSnooze"));

    btnSnooze =
        named(new QPushButton(QStringLiteral("Snooze alerts"), chkNoAudioAlert->parentWidget()),
              "btnSnooze");
    btnSnooze->setToolTip(QStringLiteral("No sound and no notification for a while"));
    btnSnooze->setMenu(SnoozeMenu);
    // The cast is unchecked: the parent of chkNoAudioAlert must keep a QHBoxLayout, or this line
    // has to change with it.
    auto* topBar = static_cast<QHBoxLayout*>(chkNoAudioAlert->parentWidget()->layout());
    topBar->insertWidget(topBar->indexOf(chkNoAudioAlert) + 1, btnSnooze);

    // Sounds that cannot play are said here, not in the event list.
    txtSoundOff = named(new tw::TStatusPane(QStringLiteral("No sound"), Statusbar), "txtSoundOff");
    txtSoundOff->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    txtSoundOff->setAlignment(Qt::AlignCenter);
    // The pane paints its caption itself and its label text stays empty, so the size hint knows
    // nothing of the caption. The width is therefore measured here, with 12 pixels to spare for
    // the frame and some air.
    txtSoundOff->setMinimumWidth(
        txtSoundOff->fontMetrics().horizontalAdvance(txtSoundOff->caption()) + 12);
    txtSoundOff->hide();
    // The handler reports later changes; the call at the end of this method shows the state at the
    // start.
    Platform_.setSoundOutputHandler([this] { ShowSoundOutputState(); });

    txtSnoozed = named(new QLabel(Statusbar), "txtSnoozed");
    txtSnoozed->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    btnEndSnooze = named(new QPushButton(QStringLiteral("End snooze"), Statusbar), "btnEndSnooze");
    QHBoxLayout* row = Statusbar->row();
    // Each insert looks up btnToggle afresh and lands just before it, so the three end up in the
    // order written: sound pane, snooze text, end button, then btnToggle.
    row->insertWidget(row->indexOf(btnToggle), txtSoundOff);
    row->insertWidget(row->indexOf(btnToggle), txtSnoozed);
    row->insertWidget(row->indexOf(btnToggle), btnEndSnooze);
    txtSnoozed->hide();
    btnEndSnooze->hide();
    connect(btnEndSnooze, &QPushButton::clicked, this, [this] { btnEndSnoozeClick(btnEndSnooze); });

    SnoozeTimer = named(new QTimer(this), "SnoozeTimer");
    // Single shot, because ShowSnoozeState() works out the time left and starts it again whenever
    // a snooze is still running.
    SnoozeTimer->setSingleShot(true);
    // A coarse timer may end a long snooze minutes late.
    SnoozeTimer->setTimerType(Qt::PreciseTimer);
    connect(SnoozeTimer, &QTimer::timeout, this, [this] { SnoozeTimerTimer(SnoozeTimer); });

    // The scroll area's content widget, not the area itself. Its minimum size is what makes the
    // area scroll when the window is smaller.
    auto* panel = TabSheet4->findChild<QScrollArea*>()->widget();
    panel->setMinimumSize(SettingsPanelWidth, SettingsPanelHeight);
    BuildDeskSettings(panel);
    BuildPlayButtons();
    BuildShortcuts();
    BuildTrayMenu();
    ShowSoundOutputState();
}

// Brings the "No sound" pane in line with the platform's current problem text, where empty means
// sound works. The explanation goes to both the tooltip and the accessible description, and both
// are cleared when the problem is gone.
void TfrmMain::ShowSoundOutputState() {
    const QString problem = Platform_.soundOutputProblem();
    txtSoundOff->setVisible(!problem.isEmpty());
    const QString text = problem.isEmpty() ? QString() : tw::soundOutputText(problem);
    txtSoundOff->setToolTip(text);
    txtSoundOff->setAccessibleDescription(text);
}

// Builds the group in three grid rows: quiet hours, volume, autostart. The handlers for quiet
// hours and volume are connected last, so the starting values set on the way do not call them;
// LoadDeskSettings() pushes the real values through later.
void TfrmMain::BuildDeskSettings(QWidget* panel) {
    GroupBoxDesk = named(new QGroupBox(QStringLiteral("At the desk"), panel), "GroupBoxDesk");
    GroupBoxDesk->setGeometry(16, 392, 710, 130);
    auto* grid = new QGridLayout(GroupBoxDesk);
    grid->setContentsMargins(6, 3, 6, 3);

    chkQuietHours =
        named(new tw::TCheckBox(QStringLiteral("Quiet hours, no sounds from"), GroupBoxDesk),
              "chkQuietHours");
    const auto timeEdit = [this](const char* name, const QString& accessible) {
        auto* edit = named(new QTimeEdit(GroupBoxDesk), name);
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setAccessibleName(accessible);
        return edit;
    };
    txtQuietFrom = timeEdit("txtQuietFrom", QStringLiteral("Quiet hours start"));
    txtQuietTo = timeEdit("txtQuietTo", QStringLiteral("Quiet hours end"));
    auto* to = new QLabel(QStringLiteral("to"), GroupBoxDesk);
    to->setBuddy(txtQuietTo);
    chkQuietNotifications = named(
        new tw::TCheckBox(QStringLiteral("No notifications in quiet hours either"), GroupBoxDesk),
        "chkQuietNotifications");

    auto* volumeLabel = new QLabel(QStringLiteral("Volume"), GroupBoxDesk);
    trkVolume = named(new QSlider(Qt::Horizontal, GroupBoxDesk), "trkVolume");
    trkVolume->setRange(0, 100);
    trkVolume->setValue(100);
    trkVolume->setPageStep(10);
    trkVolume->setAccessibleName(QStringLiteral("Volume"));
    volumeLabel->setBuddy(trkVolume);
    txtVolume = named(new QLabel(QStringLiteral("100 %"), GroupBoxDesk), "txtVolume");
    txtVolume->setMinimumWidth(40);

    grid->addWidget(chkQuietHours, 0, 0);
    grid->addWidget(txtQuietFrom, 0, 1);
    grid->addWidget(to, 0, 2);
    grid->addWidget(txtQuietTo, 0, 3);
    grid->addWidget(chkQuietNotifications, 0, 4);
    grid->addWidget(volumeLabel, 1, 0);
    grid->addWidget(trkVolume, 1, 1, 1, 3);
    grid->addWidget(txtVolume, 1, 4);
    // Written as the desktop's autostart entry by "Save & Go Back".
    chkAutostart = named(new tw::TCheckBox(QStringLiteral("Start with the desktop"), GroupBoxDesk),
                         "chkAutostart");
    chkAutostartTray = named(new tw::TCheckBox(QStringLiteral("start in the tray"), GroupBoxDesk),
                             "chkAutostartTray");
    chkAutostart->setToolTip(QStringLiteral("Starts Tidewatch when you log in (an autostart "
                                            "entry of the desktop)"));
    chkAutostartTray->setToolTip(QStringLiteral("Started with the desktop, the window waits "
                                                "hidden in the tray"));
    // The connection below acts only on a toggle, so the disabled start must be set by hand to
    // match the unticked chkAutostart.
    chkAutostartTray->setEnabled(false);
    connect(chkAutostart, &QCheckBox::toggled, chkAutostartTray, &QWidget::setEnabled);
    grid->addWidget(chkAutostart, 2, 0);
    grid->addWidget(chkAutostartTray, 2, 1, 1, 4);
    grid->setColumnStretch(4, 1);

    // One handler serves all four quiet hours controls. It reads them all again, so it makes no
    // difference which one changed.
    for (QObject* control :
         {static_cast<QObject*>(chkQuietHours), static_cast<QObject*>(chkQuietNotifications)})
        connect(static_cast<QCheckBox*>(control), &QCheckBox::toggled, this,
                [this, control] { QuietHoursChange(control); });
    for (QTimeEdit* edit : {txtQuietFrom, txtQuietTo})
        connect(edit, &QTimeEdit::timeChanged, this, [this, edit] { QuietHoursChange(edit); });
    connect(trkVolume, &QSlider::valueChanged, this, [this] { trkVolumeChange(trkVolume); });
}

// Gives the sounds in PlayButtons their "Play" button. A row with an option box takes the box out
// of the column and puts it back at the same place, now beside its button; the liquidation sound
// has no box and gets a caption instead. Relies on GroupBox2 having a QVBoxLayout.
void TfrmMain::BuildPlayButtons() {
    // Room for a button beside the longest caption.
    QRect geometry = GroupBox2->geometry();
    geometry.setWidth(430);
    GroupBox2->setGeometry(geometry);
    auto* column = static_cast<QVBoxLayout*>(GroupBox2->layout());
    for (const PlayButton& play : PlayButtons) {
        auto* button = named(new QPushButton(QStringLiteral("Play"), GroupBox2), play.name);
        button->setFixedWidth(44);
        connect(button, &QPushButton::clicked, this, [this, button] { btnPlaySoundClick(button); });
        if (!play.box) {
            auto* caption = named(new QLabel(QStringLiteral("Liquidation sound"), GroupBox2),
                                  "txtPlayLiquidation");
            button->setAccessibleName(QStringLiteral("Play the liquidation sound"));
            button->setToolTip(QStringLiteral("Plays %1").arg(QString::fromLatin1(play.sound)));
            auto* row = new QHBoxLayout;
            row->setSpacing(3);
            row->addWidget(caption, 1);
            row->addWidget(button);
            // Inserting at count() - 1 keeps the column's last item last. The label for the sound
            // found goes in the same way after the loop, and so ends up below this row.
            column->insertLayout(column->count() - 1, row);
            continue;
        }
        // The box names in the table must match TCheckBox children of GroupBox2, because the
        // result is used right away.
        auto* box = GroupBox2->findChild<tw::TCheckBox*>(QString::fromLatin1(play.box));
        button->setAccessibleName(QStringLiteral("Play the sound of ") + box->text());
        // Both %1 marks are filled by the one arg() call: "Level1" gives "Plays Level1Bull.wav,
        // then Level1Bear.wav".
        button->setToolTip(play.level
                               ? QStringLiteral("Plays %1Bull.wav, then %1Bear.wav")
                                     .arg(QString::fromLatin1(play.sound))
                               : QStringLiteral("Plays %1").arg(QString::fromLatin1(play.sound)));
        // Taken before the box is removed, since afterwards indexOf() would give -1 and the row
        // would land at the end.
        const int index = column->indexOf(box);
        column->removeWidget(box);
        auto* row = new QHBoxLayout;
        row->setSpacing(3);
        row->addWidget(box, 1);
        row->addWidget(button);
        column->insertLayout(index, row);
    }
    txtSoundFound = named(new QLabel(GroupBox2), "txtSoundFound");
    txtSoundFound->setWordWrap(true);
    txtSoundFound->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->insertWidget(column->count() - 1, txtSoundFound);
}

// Works in two steps: first the named actions are made as direct children of the window, then the
// DeskShortcuts table hands out the keys by action name. An action named in that table must be
// made here first, because the lookup result is used unchecked.
void TfrmMain::BuildShortcuts() {
    const auto action = [this](const char* name, const QString& text, auto handler) {
        auto* item = new QAction(text, this);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, handler);
        addAction(item); // a shortcut of the whole window, on either page
        return item;
    };
    QAction* mute = action("actMute", QStringLiteral("Mute alerts"),
                           [this](bool on) { chkNoAudioAlert->setChecked(on); });
    mute->setCheckable(true);
    // Box and action follow each other without looping: setChecked() to the same state emits
    // nothing, and triggered comes from the user activating the action, not from setChecked().
    connect(chkNoAudioAlert, &QCheckBox::toggled, mute, &QAction::setChecked);
    action("actExportCsv", QStringLiteral("Export to CSV…"),
           [this] { ExportHistoryClick(nullptr); });
    action("actPreferences", QStringLiteral("Preferences"), [this] { Button3Click(Button3); });
    action("actQuit", QStringLiteral("Quit"), [this] { QuitClick(nullptr); });
    action("actCompactMode", QStringLiteral("Compact mode"), [this] { cmdExpandClick(cmdExpand); });
    // The chart's button is made later, with the chart; the key finds it then.
    action("actChart", QStringLiteral("Show or hide the price chart"),
           [this] { cmdChartClick(cmdChart); });
    action("actTape", QStringLiteral("Whale tape"), [this] { cmdTapeClick(cmdTape); });

    const std::pair<const char*, QWidget*> buttons[] = {{"actMute", chkNoAudioAlert},
                                                        {"actPreferences", Button3},
                                                        {"actCompactMode", cmdExpand},
                                                        {"actTape", cmdTape}};
    for (const tw::DeskShortcut& shortcut : tw::DeskShortcuts) {
        const QKeySequence keys(latin1(shortcut.keys));
        // Searches direct children only, so items owned by a menu, such as those in SnoozeMenu,
        // are not found here.
        auto* item = findChild<QAction*>(latin1(shortcut.action), Qt::FindDirectChildrenOnly);
        item->setShortcut(keys);
        // Actions with a button listed above also get the key shown in its tooltip, as the
        // description followed by the key in brackets. Others, such as actQuit, just get the key.
        for (const auto& [name, widget] : buttons)
            if (shortcut.action == name)
                widget->setToolTip(latin1(shortcut.what) % u" (" %
                                   keys.toString(QKeySequence::NativeText) % u')');
    }
}

void TfrmMain::BuildTrayMenu() {
    TrayMenu = named(new QMenu(this), "TrayMenu");
    QAction* showHide =
        TrayMenu->addAction(QStringLiteral("Hide"), this, [this] { MyTrayiconClick(TrayMenu); });
    showHide->setObjectName(QStringLiteral("actShowHide"));
    // The same action object the shortcut uses, not a copy, so the tick in the tray menu and the
    // "Mute alerts" box stay in step.
    TrayMenu->addAction(findChild<QAction*>(QStringLiteral("actMute")));
    TrayMenu->addMenu(SnoozeMenu);
    TrayMenu->addSeparator();
    TrayMenu->addAction(findChild<QAction*>(QStringLiteral("actQuit")));
    // The caption is worked out each time the menu opens, since the window may have been hidden or
    // minimized by other means. A minimized window still counts as visible to Qt, hence both
    // tests; MyTrayiconClick() uses the same ones, so the item does what it says.
    connect(TrayMenu, &QMenu::aboutToShow, this, [this, showHide] {
        showHide->setText(isVisible() && !isMinimized() ? QStringLiteral("Hide")
                                                        : QStringLiteral("Show"));
    });
    MyTrayicon->setContextMenu(TrayMenu);
}

// Moves the stored options into the gate and the controls. The snooze end goes into the gate
// first, because ShowSnoozeState() at the end reads it back from there.
void TfrmMain::LoadDeskSettings(const tw::IniFile& ini) {
    const tw::DeskSettings desk = tw::readDeskSettings(ini);
    tw::AlertGate& gate = Monitor_->analytics().gate();
    gate.setSnoozeUntil(desk.snoozeUntil);
    chkQuietHours->setChecked(desk.quietHours.on);
    txtQuietFrom->setTime(desk.quietHours.from);
    txtQuietTo->setTime(desk.quietHours.to);
    chkQuietNotifications->setChecked(desk.quietHours.notificationsOff);
    // The controls signal only real changes, so stored values equal to the ones on screen would
    // never reach the gate. This call passes on the complete set, whatever was signalled on the
    // way.
    QuietHoursChange(nullptr);
    trkVolume->setValue(desk.volume);
    // Needed for the same reason: a stored volume of 100 equals the slider's starting value, emits
    // nothing, and would leave the platform's volume unset.
    trkVolumeChange(trkVolume);
    ShowSnoozeState();
}

// Takes the quiet hours from the gate, which QuietHoursChange() keeps current, and the volume from
// the slider. The snooze end in this struct stays unset; SaveSnooze() is what stores it.
void TfrmMain::SaveDeskOptions(tw::IniFile& ini) const {
    tw::DeskSettings desk;
    desk.quietHours = Monitor_->analytics().gate().quietHours();
    desk.volume = trkVolume->value();
    tw::writeDeskOptions(ini, desk);
}

// Stores whatever end the gate holds at that moment, so callers set the gate first. An empty end
// is written too, which is how ending a snooze reaches the file.
void TfrmMain::SaveSnooze() {
    // Written at once, apart from "Save & Go Back": a restart keeps the snooze.
    ReportSettingsWrite(Settings_->write([this](tw::IniFile& ini) {
        tw::writeSnooze(ini, Monitor_->analytics().gate().snoozeUntil());
    }));
}

// Brings the labels, the menu item and the timer in line with the gate, which alone decides
// whether a snooze is running. It runs after loading, after starting or ending a snooze and on
// each timer tick, and may be repeated at will.
void TfrmMain::ShowSnoozeState() {
    tw::AlertGate& gate = Monitor_->analytics().gate();
    const bool snoozed = gate.snoozed();
    // An end that has passed is cleared, so the gate does not keep a stale time that SaveSnooze()
    // might write later.
    if (!snoozed)
        gate.setSnoozeUntil({});
    txtSnoozed->setVisible(snoozed);
    btnEndSnooze->setVisible(snoozed);
    SnoozeMenu->findChild<QAction*>(QStringLiteral("actEndSnooze"))->setEnabled(snoozed);
    if (!snoozed) {
        SnoozeTimer->stop();
        return;
    }
    const QDateTime until = gate.snoozeUntil();
    txtSnoozed->setText(QStringLiteral("Snoozed until ") +
                        until.toLocalTime().time().toString(SnoozeTimeFormat));
    // A far end (an edited file) is reached in steps: each tick looks again.
    const qint64 left = std::clamp<qint64>(gate.now().msecsTo(until), 0, MaxTimerMs);
    SnoozeTimer->start(static_cast<int>(left));
}

// A new choice replaces a running snooze instead of adding to it. The end is counted from the
// gate's own clock, the same one ShowSnoozeState() measures the remaining time with.
void TfrmMain::SnoozeClick(tw::SnoozeLength length) {
    tw::AlertGate& gate = Monitor_->analytics().gate();
    gate.setSnoozeUntil(tw::snoozeEnd(length, gate.now()));
    SaveSnooze();
    ShowSnoozeState();
}

// Follows the same path as starting one, but with an empty end; saving it keeps a restart from
// bringing the snooze back. The sender is not used, so the menu item can pass nullptr.
void TfrmMain::btnEndSnoozeClick(QObject*) {
    Monitor_->analytics().gate().setSnoozeUntil({});
    SaveSnooze();
    ShowSnoozeState();
}

// The tick does not end the snooze itself; it has the gate checked again, which either clears the
// display or starts the timer for the rest. Nothing is written to the settings here.
void TfrmMain::SnoozeTimerTimer(QObject*) {
    // Early by a few milliseconds, or the clock was set back: it goes on.
    ShowSnoozeState();
}

// Rebuilds the whole set from the four controls and replaces the gate's copy, so it can be called
// with nullptr, as LoadDeskSettings() does.
void TfrmMain::QuietHoursChange(QObject*) {
    tw::QuietHours hours;
    hours.on = chkQuietHours->isChecked();
    hours.from = txtQuietFrom->time();
    hours.to = txtQuietTo->time();
    hours.notificationsOff = chkQuietNotifications->isChecked();
    Monitor_->analytics().gate().setQuietHours(hours);
}

void TfrmMain::trkVolumeChange(QObject*) {
    const int volume = trkVolume->value();
    txtVolume->setText(QString::number(volume) + QStringLiteral(" %"));
    // The slider's 0 to 100 becomes 0.0 to 1.0, for example 35 to 0.35. Dividing by 100 as an
    // integer would leave only 0 and 1.
    Platform_.setSoundVolume(volume / 100.0);
}

// Finds the table row by the sender's object name, works out the file name, plays it if found, and
// then says below the buttons what was used. A null or unknown sender does nothing.
void TfrmMain::btnPlaySoundClick(QObject* Sender) {
    const auto play =
        std::find_if(PlayButtons.begin(), PlayButtons.end(), [Sender](const PlayButton& button) {
            return Sender && Sender->objectName() == QLatin1StringView(button.name);
        });
    if (play == PlayButtons.end())
        return;
    std::string name = play->sound;
    if (play->level) {
        // A reference, so the flip below is remembered for the next press. Level 3 uses slot 2;
        // while that is false the button plays Level3Bull.wav, then on the next press
        // Level3Bear.wav. The flip happens even if no file is found.
        bool& bear = PlayBear_[static_cast<std::size_t>(play->level - 1)];
        name += bear ? "Bear.wav" : "Bull.wav";
        bear = !bear;
    }
    // The user asked to hear it: neither mute nor snooze applies.
    const tw::SoundFolders folders = tw::soundFolders();
    // Without a file nothing is played, but the note below is still written, so the press always
    // gets an answer.
    if (const auto file = tw::findSound(name, folders))
        Platform_.playSound(QString::fromStdString(*file));
    // The pane and the note both ask for the output problem after the attempt to play, so they can
    // show a failure it brought to light.
    ShowSoundOutputState();
    txtSoundFound->setText(tw::playNote(tw::soundSourceText(name, folders, QDir::homePath()),
                                        Platform_.soundOutputProblem()));
}

bool TfrmMain::deskAllowsNotifications() const {
    return Monitor_->analytics().gate().notificationsAllowed();
}

// A minimized window is treated like a hidden one: the click brings it up instead of hiding it.
void TfrmMain::MyTrayiconClick(QObject*) {
    if (isVisible() && !isMinimized())
        hide();
    else
        BringToFront();
}

void TfrmMain::BringToFront() {
    // Comes first because a hidden or minimized window must be shown before it can be raised and
    // given the focus. It also returns a maximized window to its normal size.
    showNormal();
    raise();
    activateWindow();
}

void TfrmMain::QuitClick(QObject*) {
    // close() returns false when the window refuses to close, and then the program keeps running.
    // An empty QuitProgram is skipped, since calling it would throw.
    if (close() && QuitProgram)
        QuitProgram();
}
