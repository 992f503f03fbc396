// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertGate.h"

namespace tw {

namespace {

// Answers from the clock, the snooze end and the quiet hours whether an alert may sound or notify,
// and works out when a chosen snooze ends. Snoozes compare instants; quiet hours compare the local
// time of day.
constexpr int QuarterHourSecs = 15 * 60;
constexpr int HourSecs = 60 * 60;
const QTime Morning(8, 0);

} // namespace

bool QuietHours::contains(QTime time) const {
    if (!on || from == to)
        return false;
    if (from < to)
        return from <= time && time < to;
    // 23:00 to 07:00 takes 23:30 by the first test and 06:59 by the second; 07:00 is already
    // outside.
    return time >= from || time < to; // past midnight
}

AlertGate::AlertGate() : clock_([] { return QDateTime::currentDateTimeUtc(); }) {}

bool AlertGate::snoozed() const {
    return snoozeUntil_.isValid() && now() < snoozeUntil_;
}

bool AlertGate::inQuietHours() const {
    return quietHours_.contains(now().toLocalTime().time());
}

bool AlertGate::soundsAllowed() const {
    return !snoozed() && !inQuietHours();
}

bool AlertGate::notificationsAllowed() const {
    return !snoozed() && !(quietHours_.notificationsOff && inQuietHours());
}

QDateTime snoozeEnd(SnoozeLength length, const QDateTime& now) {
    // Whole seconds: the end is stored as such.
    const QDateTime from = now.addMSecs(-now.time().msec());
    switch (length) {
    case SnoozeLength::QuarterHour:
        return from.addSecs(QuarterHourSecs);
    case SnoozeLength::Hour:
        return from.addSecs(HourSecs);
    case SnoozeLength::Morning:
        break;
    }
    const QDateTime local = now.toLocalTime();
    QDateTime end(local.date(), Morning);
    // At 07:59 the end is today, at exactly 08:00 it is tomorrow, so this snooze never has zero
    // length.
    if (end <= local)
        end = QDateTime(local.date().addDays(1), Morning);
    return end.toUTC();
}

} // namespace tw
