// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <memory>

namespace tw {

// Declares the Linux form of Platform, a thin layer over five helper objects that it owns. The
// helpers are only named here, so users of this header do not pull in their headers. That is why
// the constructor and destructor are defined in the source file, where the types are complete.
class DesktopNotifier;
class SoundOutput;
class SoundPlayer;
class LauncherEntryProgress;
class X11Hotkeys;

// Linux desktop: freedesktop D-Bus services, Qt Multimedia and X11.
class LinuxPlatform final : public Platform {
public:
    LinuxPlatform();
    ~LinuxPlatform() override;

    void showNotification(const QString& title, const QString& text, int timeoutSecs) override;
    void setNotificationFallback(
        std::function<void(const QString&, const QString&, int)> fallback) override;
    void playSound(const QString& fileName) override;
    void setSoundVolume(double volume) override;
    void beep() override;
    QString soundOutputProblem() const override;
    void setSoundOutputHandler(std::function<void()> handler) override;
    // The share is value over maximum, held to 0 to 1: 50 of 200 gives 0.25. A share of 0, or a
    // maximum of 0 or less, hides the bar.
    void setTaskbarProgress(std::int64_t value, std::int64_t maximum) override;
    void setTaskbarProgressState(TaskbarProgressState state) override;
    int addHotkeyAtom(const QString& name) override;
    void deleteHotkeyAtom(int id) override;
    // The handler later receives the same id that is given here.
    bool registerHotkey(int id, unsigned modifiers, int virtualKey) override;
    void unregisterHotkey(int id) override;
    void setHotkeyHandler(std::function<void(int)> handler) override;
    void clickLeftAt(int x, int y) override;
    void setClipboardText(const QString& text) override;
    void openUrl(const QString& url) override;
    void debugOutput(const QString& line) override;

private:
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<SoundPlayer> sound_;
    std::unique_ptr<SoundOutput> output_;
    std::unique_ptr<LauncherEntryProgress> progress_;
    std::unique_ptr<X11Hotkeys> hotkeys_;
};

} // namespace tw
