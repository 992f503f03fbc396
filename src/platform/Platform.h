// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace tw {

enum class TaskbarProgressState { Normal, Error };

// Everything Tidewatch asks of the desktop. main() hands one instance to the
// main window and the data module; tests hand them a RecordingPlatform.
// Every call returns at once and never throws.
class Platform {
public:
    virtual ~Platform() = default;

    // Information-icon notification shown for timeoutSecs; a new one replaces
    // the one still shown.
    virtual void showNotification(const QString& title, const QString& text, int timeoutSecs) = 0;
    // Where the desktop has no notification service the layer hands the
    // notification to this fallback (the main window's tray icon).
    virtual void setNotificationFallback(
        std::function<void(const QString& title, const QString& text, int timeoutSecs)>
            fallback) = 0;

    // Plays a WAV file asynchronously; stops the sound playing; silent on failure.
    virtual void playSound(const QString& fileName) = 0;
    // Loudness of every sound from now on, 0 (silent) to 1 (full), on the
    // scale a person hears; the layer turns it into the player's gain.
    virtual void setSoundVolume(double volume) = 0;
    virtual void beep() = 0;
    // Why sounds cannot be heard now (no sound server, no output device), in
    // words that follow "Sounds cannot play: "; empty when they can. The
    // handler runs when that may have changed.
    virtual QString soundOutputProblem() const { return {}; }
    virtual void setSoundOutputHandler(std::function<void()> /*handler*/) {}

    // Progress of the program's taskbar or dock entry.
    virtual void setTaskbarProgress(std::int64_t value, std::int64_t maximum) = 0;
    virtual void setTaskbarProgressState(TaskbarProgressState state) = 0;

    // Global hotkeys: an identifier for a name (0 when none can be had),
    // registration of (identifier, Alt-style modifiers, virtual key), and
    // delivery of presses to the handler.
    static constexpr unsigned ModAlt = 1;
    virtual int addHotkeyAtom(const QString& name) = 0;
    virtual void deleteHotkeyAtom(int id) = 0;
    virtual bool registerHotkey(int id, unsigned modifiers, int virtualKey) = 0;
    virtual void unregisterHotkey(int id) = 0;
    virtual void setHotkeyHandler(std::function<void(int id)> handler) = 0;

    // Moves the pointer to an absolute screen position and clicks the left button there.
    virtual void clickLeftAt(int x, int y) = 0;

    virtual void setClipboardText(const QString& text) = 0;
    virtual void openUrl(const QString& url) = 0;
    virtual void debugOutput(const QString& line) = 0;
};

} // namespace tw
