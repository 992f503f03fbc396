// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <QStringList>
#include <vector>

namespace tw {

// Test double: remembers every call, shows and plays nothing.
class RecordingPlatform final : public Platform {
public:
    struct Notification {
        QString title;
        QString text;
        int timeoutSecs = 0;
    };
    struct Hotkey {
        int id = 0;
        unsigned modifiers = 0;
        int virtualKey = 0;
    };
    struct Click {
        int x = 0;
        int y = 0;
    };

    // Calls are kept in the order they came and nothing here clears them, so a test that checks
    // one step compares with the size before it.
    std::vector<Notification> notifications;
    QStringList sounds;
    std::vector<double> soundVolumes;
    int beeps = 0;
    QString soundProblem; // empty: sounds can play
    // The last handler set, empty until then; setSoundProblem() calls it, while writing
    // soundProblem directly does not.
    std::function<void()> soundOutputHandler;
    std::vector<std::pair<std::int64_t, std::int64_t>> taskbarProgress;
    std::vector<TaskbarProgressState> taskbarStates;
    // Its size also makes the next atom id, so clearing it hands the same ids out again.
    QStringList atomsAdded;
    std::vector<int> atomsDeleted;
    std::vector<Hotkey> hotkeysRegistered;
    std::vector<int> hotkeysUnregistered;
    std::vector<Click> clicks;
    QStringList clipboard;
    QStringList urls;
    QStringList debugLines;
    std::function<void(int)> hotkeyHandler;
    // Only kept: showNotification() records and does not fall back to it, so a test calls it
    // itself.
    std::function<void(const QString&, const QString&, int)> notificationFallback;

    void showNotification(const QString& title, const QString& text, int timeoutSecs) override {
        notifications.push_back({title, text, timeoutSecs});
    }
    void setNotificationFallback(
        std::function<void(const QString&, const QString&, int)> fallback) override {
        notificationFallback = std::move(fallback);
    }
    void playSound(const QString& fileName) override { sounds << fileName; }
    void setSoundVolume(double volume) override { soundVolumes.push_back(volume); }
    void beep() override { ++beeps; }
    QString soundOutputProblem() const override { return soundProblem; }
    void setSoundOutputHandler(std::function<void()> handler) override {
        soundOutputHandler = std::move(handler);
    }
    // A sound server gone or back, as the desktop would tell it.
    void setSoundProblem(const QString& problem) {
        // Stored before the handler runs, so a handler that asks soundOutputProblem() reads the
        // new state.
        soundProblem = problem;
        // Calling an empty std::function throws, and a test may set a problem before a handler.
        if (soundOutputHandler)
            soundOutputHandler();
    }
    void setTaskbarProgress(std::int64_t value, std::int64_t maximum) override {
        taskbarProgress.emplace_back(value, maximum);
    }
    void setTaskbarProgressState(TaskbarProgressState state) override {
        taskbarStates.push_back(state);
    }
    int addHotkeyAtom(const QString& name) override {
        atomsAdded << name;
        // Taken after the append, so the first id is 0xC001 and the second 0xC002. A name added
        // twice gets two ids, and a deleted id is not handed out again.
        return 0xC000 + static_cast<int>(atomsAdded.size());
    }
    void deleteHotkeyAtom(int id) override { atomsDeleted.push_back(id); }
    bool registerHotkey(int id, unsigned modifiers, int virtualKey) override {
        hotkeysRegistered.push_back({id, modifiers, virtualKey});
        // Succeeds for any id, also one registered before; the double checks for no conflicts.
        return true;
    }
    // The entry in hotkeysRegistered stays; what is held now follows from both lists.
    void unregisterHotkey(int id) override { hotkeysUnregistered.push_back(id); }
    void setHotkeyHandler(std::function<void(int)> handler) override {
        hotkeyHandler = std::move(handler);
    }
    void clickLeftAt(int x, int y) override { clicks.push_back({x, y}); }
    void setClipboardText(const QString& text) override { clipboard << text; }
    void openUrl(const QString& url) override { urls << url; }
    void debugOutput(const QString& line) override { debugLines << line; }

    // Delivers a hotkey press as the desktop would.
    void pressHotkey(int id) const {
        if (hotkeyHandler)
            hotkeyHandler(id);
    }
};

} // namespace tw
