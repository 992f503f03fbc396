// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QTime>
#include <functional>

namespace tw {

// A daily range of local time with sounds off; `from` after `to` runs past
// midnight, equal ends cover nothing.
struct QuietHours {
    bool on = false;
    QTime from{23, 0};
    QTime to{7, 0};
    bool notificationsOff = false; // notifications go quiet too

    bool contains(QTime time) const;
    friend bool operator==(const QuietHours&, const QuietHours&) = default;
};

// What the person at the desk asked for on top of the option boxes: a snooze
// silences every sound and notification until it ends; quiet hours silence
// the sounds, and the notifications when asked. Read at every alert against
// the clock, so a snooze ends on time even when no timer has fired yet.
class AlertGate {
public:
    using Clock = std::function<QDateTime()>;

    AlertGate();
    void setClock(Clock clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_(); }

    // An invalid time: no snooze.
    void setSnoozeUntil(const QDateTime& until) { snoozeUntil_ = until; }
    QDateTime snoozeUntil() const { return snoozeUntil_; }
    bool snoozed() const;

    void setQuietHours(const QuietHours& hours) { quietHours_ = hours; }
    const QuietHours& quietHours() const { return quietHours_; }
    bool inQuietHours() const;

    bool soundsAllowed() const;
    bool notificationsAllowed() const;

private:
    Clock clock_;
    QDateTime snoozeUntil_;
    QuietHours quietHours_;
};

enum class SnoozeLength { QuarterHour, Hour, Morning };

// When a snooze chosen at `now` ends; Morning is the next 08:00 local time.
QDateTime snoozeEnd(SnoozeLength length, const QDateTime& now);

} // namespace tw
