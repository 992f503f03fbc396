// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace tw {

// The date-time values of the monitor state: days since 30 December 1899,
// the time of day as the fraction.
using TDateTime = double;

TDateTime toTDateTime(const QDateTime& local);
QDateTime fromTDateTime(TDateTime value);
TDateTime Now();

// The user's long time format without the time zone that Qt's long format carries.
QString longTimeFormat();
// Short date and long time, the time left out at exactly midnight.
QString DateTimeToStr(TDateTime value);
// The magnitude of the value's time part (rounded milliseconds, modulo one
// day) in the long time format: durations shown as a time of day.
QString TimeToStr(TDateTime value);
QString TimeToStr(const QTime& time);

} // namespace tw
