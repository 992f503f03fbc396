// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

namespace tw {

// A desktop that does nothing: for --headless (no sounds, no notifications),
// for benchmarks, where the recording double would keep every call, and as a
// base for doubles that override a few calls.
class NullPlatform : public Platform {
public:
    void showNotification(const QString&, const QString&, int) override {}
    void
    setNotificationFallback(std::function<void(const QString&, const QString&, int)>) override {}
    void playSound(const QString&) override {}
    void setSoundVolume(double) override {}
    void beep() override {}
    void setTaskbarProgress(std::int64_t, std::int64_t) override {}
    void setTaskbarProgressState(TaskbarProgressState) override {}
    int addHotkeyAtom(const QString&) override { return 0; }
    void deleteHotkeyAtom(int) override {}
    bool registerHotkey(int, unsigned, int) override { return false; }
    void unregisterHotkey(int) override {}
    void setHotkeyHandler(std::function<void(int)>) override {}
    void clickLeftAt(int, int) override {}
    void setClipboardText(const QString&) override {}
    void openUrl(const QString&) override {}
    void debugOutput(const QString&) override {}
};

} // namespace tw
