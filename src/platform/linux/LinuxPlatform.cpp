// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxPlatform.h"

#include "DebugOutput.h"
#include "DesktopNotifier.h"
#include "DesktopPlatform.h"
#include "LauncherEntryProgress.h"
#include "SoundOutput.h"
#include "SoundPlayer.h"
#include "X11Hotkeys.h"
#include "X11Pointer.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace tw {

// Connects the program's Platform interface to the Linux desktop. The constructor makes the helper
// objects up front, and calls that need lasting state go to the helper that keeps it. Clicks,
// clipboard, links, beeps and debug lines need no such helper and go straight to a function or to
// Qt. In the other direction, the helpers store the callbacks for hotkeys, sound output changes
// and failed notifications.
std::unique_ptr<Platform> createDesktopPlatform() {
    return std::make_unique<LinuxPlatform>();
}

// SoundPlayer starts its thread here and LauncherEntryProgress takes the session bus, while
// DesktopNotifier looks the bus up only at its first notification.
LinuxPlatform::LinuxPlatform()
    : notifier_(std::make_unique<DesktopNotifier>()), sound_(std::make_unique<SoundPlayer>()),
      output_(std::make_unique<SoundOutput>()),
      progress_(std::make_unique<LauncherEntryProgress>()),
      hotkeys_(std::make_unique<X11Hotkeys>()) {}

// Defined where the helper types are complete, as unique_ptr needs that to delete them. They go in
// reverse order of declaration: hotkeys_ drops its grabs first, progress_ sends a value still
// waiting, and sound_ later waits for its thread to end.
LinuxPlatform::~LinuxPlatform() = default;

void LinuxPlatform::showNotification(const QString& title, const QString& text, int timeoutSecs) {
    notifier_->show(title, text, timeoutSecs);
}

void LinuxPlatform::setNotificationFallback(
    std::function<void(const QString&, const QString&, int)> fallback) {
    notifier_->setFallback(std::move(fallback));
}

void LinuxPlatform::playSound(const QString& fileName) {
    sound_->play(fileName);
}

void LinuxPlatform::setSoundVolume(double volume) {
    sound_->setVolume(volume);
}

// Worked out afresh at each call. The handler from setSoundOutputHandler() carries no reason, so
// it is the cue to ask again here.
QString LinuxPlatform::soundOutputProblem() const {
    return output_->problem();
}

void LinuxPlatform::setSoundOutputHandler(std::function<void()> handler) {
    output_->setChangeHandler(std::move(handler));
}

void LinuxPlatform::beep() {
    QApplication::beep();
}

void LinuxPlatform::setTaskbarProgress(std::int64_t value, std::int64_t maximum) {
    progress_->setProgress(value, maximum);
}

void LinuxPlatform::setTaskbarProgressState(TaskbarProgressState state) {
    progress_->setState(state);
}

int LinuxPlatform::addHotkeyAtom(const QString& name) {
    return hotkeys_->addAtom(name);
}

void LinuxPlatform::deleteHotkeyAtom(int id) {
    hotkeys_->deleteAtom(id);
}

bool LinuxPlatform::registerHotkey(int id, unsigned modifiers, int virtualKey) {
    return hotkeys_->registerHotkey(id, modifiers, virtualKey);
}

// Drops the key grabs only; the identifier stays taken until deleteHotkeyAtom() has dropped its
// last reference.
void LinuxPlatform::unregisterHotkey(int id) {
    hotkeys_->unregisterHotkey(id);
}

void LinuxPlatform::setHotkeyHandler(std::function<void(int)> handler) {
    hotkeys_->setHandler(std::move(handler));
}

void LinuxPlatform::clickLeftAt(int x, int y) {
    X11Pointer::clickLeftAt(x, y);
}

void LinuxPlatform::setClipboardText(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void LinuxPlatform::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void LinuxPlatform::debugOutput(const QString& line) {
    writeDebugLine(line);
}

} // namespace tw
