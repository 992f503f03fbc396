// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Platform.h"

#include <QDBusConnection>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <optional>

namespace tw {

// Dock or taskbar progress through the LauncherEntry D-Bus API that Plasma and
// the common docks read: an Update signal naming the desktop entry, with the
// share done as "progress" and "progress-visible". The trade path sets the
// value for every message, so a signal goes out only for a changed value and
// at most once per MinInterval (four times a second, as the window title);
// the latest value is always sent in the end.
// The error state has no form there: it is kept and not sent.
class LauncherEntryProgress {
public:
    static constexpr std::chrono::milliseconds MinInterval{250};
    static inline const QString AppUri = QStringLiteral("application://tidewatch.desktop");
    static inline const QString ObjectPath =
        QStringLiteral("/com/canonical/unity/launcherentry/tidewatch");
    static inline const QString Interface = QStringLiteral("com.canonical.Unity.LauncherEntry");

    explicit LauncherEntryProgress(QDBusConnection bus = QDBusConnection::sessionBus());
    ~LauncherEntryProgress();
    LauncherEntryProgress(const LauncherEntryProgress&) = delete;
    LauncherEntryProgress& operator=(const LauncherEntryProgress&) = delete;

    void setProgress(std::int64_t value, std::int64_t maximum);
    void setState(TaskbarProgressState state) { state_ = state; }
    TaskbarProgressState state() const { return state_; }

    // True while a signal was sent less than MinInterval ago; a new value
    // then waits for the interval's end.
    bool throttling() const { return quiet_.isActive(); }
    // Signals sent so far.
    int sentCount() const { return sent_; }

private:
    struct Payload {
        double progress = 0.0;
        bool visible = false;
        bool operator==(const Payload&) const = default;
    };
    static Payload payloadFor(std::int64_t value, std::int64_t maximum);
    void sendPending();

    QDBusConnection bus_;
    QTimer quiet_;
    std::optional<Payload> pending_;
    std::optional<Payload> lastSent_;
    TaskbarProgressState state_ = TaskbarProgressState::Normal;
    int sent_ = 0;
};

} // namespace tw
