// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateTime.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tw {

namespace {
// Converts between QDateTime and a day count held in a double, whole days from this epoch with the
// time of day as the fraction, and writes such values as text in the default locale. The text
// functions share longTimeFormat(), which leaves out the time zone.
const QDate epoch(1899, 12, 30);
constexpr qint64 msPerDay = 86'400'000;
} // namespace

TDateTime toTDateTime(const QDateTime& local) {
    const qint64 days = epoch.daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / double(msPerDay);
    // The fraction grows away from zero on both sides of the epoch: 06:00 on 29 December 1899 is
    // day -1 and gives -1.25, not -0.75.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromTDateTime(TDateTime value) {
    // Truncation undoes that: -1.25 splits into day -1 and 0.25 of a day, 21,600,000 ms or 06:00.
    const double whole = std::trunc(value);
    const qint64 ms = std::llround(std::fabs(value - whole) * msPerDay);
    return QDateTime(epoch.addDays(static_cast<qint64>(whole)),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % msPerDay)));
}

TDateTime Now() {
    return toTDateTime(QDateTime::currentDateTime());
}

QString longTimeFormat() {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // "t"/"tttt" are the zone; drop them with the blank before them.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    return format.replace(zone, QString()).trimmed();
}

QString DateTimeToStr(TDateTime value) {
    const QDateTime dt = fromTDateTime(value);
    const QString date = QLocale().toString(dt.date(), QLocale::ShortFormat);
    if (dt.time().msecsSinceStartOfDay() == 0)
        return date;
    return date + u' ' + QLocale().toString(dt.time(), longTimeFormat());
}

QString TimeToStr(TDateTime value) {
    const double fraction = std::fabs(value - std::trunc(value));
    const qint64 ms = std::llround(fraction * msPerDay) % msPerDay;
    return TimeToStr(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QString TimeToStr(const QTime& time) {
    return QLocale().toString(time, longTimeFormat());
}

} // namespace tw
