// SPDX-License-Identifier: GPL-3.0-or-later
#include "IsoTime.h"

namespace tw::venues {

namespace {

// Reads a timestamp strictly from left to right and converts it to microseconds since 1970. The
// cursor moves past a piece only when it matches, and the first mismatch ends the read with no
// value. The checked date becomes a day count, to which the time of day is added and from which
// the zone offset is taken.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    // Exactly `count` digits.
    std::optional<int> digits(int count) {
        // at_ never passes the end, so the subtraction cannot wrap.
        if (text_.size() - at_ < static_cast<std::size_t>(count))
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[at_ + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        at_ += count;
        return value;
    }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool atDigit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }
    bool done() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(int year, int month, int day) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before.
    year -= month <= 2;
    // Rounds down for negative years too: January of year 0 becomes year -1, era -1.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 2000-03-01 the era is 5 and the day within it 0: 5 * 146097 - 719468 = 11017.
    return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
    constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must already be 1 to 12, as it indexes the table; the caller checks it before
    // reading the day.
    return month == 2 && leap ? 29 : Days[month - 1];
}

} // namespace

std::optional<std::int64_t> isoTimeMicros(std::string_view text) {
    Cursor c(text);
    const auto year = c.digits(4);
    if (!year || !c.take('-'))
        return std::nullopt;
    const auto month = c.digits(2);
    if (!month || *month < 1 || *month > 12 || !c.take('-'))
        return std::nullopt;
    const auto day = c.digits(2);
    if (!day || *day < 1 || *day > daysInMonth(*year, *month) || !(c.take('T') || c.take('t')))
        return std::nullopt;
    const auto hour = c.digits(2);
    if (!hour || *hour > 23 || !c.take(':'))
        return std::nullopt;
    const auto minute = c.digits(2);
    if (!minute || *minute > 59 || !c.take(':'))
        return std::nullopt;
    const auto second = c.digits(2);
    if (!second || *second > 60) // 60: a leap second
        return std::nullopt;
    int micros = 0;
    if (c.take('.')) {
        int places = 0;
        for (; c.atDigit(); ++places) {
            const int digit = *c.digits(1);
            if (places < 6)
                micros = micros * 10 + digit;
        }
        if (places == 0)
            return std::nullopt;
        // Scales a short fraction up to six places: ".5" gives 5, then 500000.
        for (; places < 6; ++places)
            micros *= 10;
    }
    int offsetMinutes = 0;
    if (!(c.take('Z') || c.take('z'))) {
        const bool east = c.take('+');
        if (!east && !c.take('-'))
            return std::nullopt;
        const auto offsetHour = c.digits(2);
        if (!offsetHour || *offsetHour > 23 || !c.take(':'))
            return std::nullopt;
        const auto offsetMinute = c.digits(2);
        if (!offsetMinute || *offsetMinute > 59)
            return std::nullopt;
        // East is ahead of UTC, so its offset is subtracted below: 12:00+02:00 becomes 10:00 UTC.
        offsetMinutes = (east ? 1 : -1) * (*offsetHour * 60 + *offsetMinute);
    }
    if (!c.done())
        return std::nullopt;
    // Second 60 lands on the first second of the next minute.
    const std::int64_t seconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 +
                                 *minute * 60 + *second - std::int64_t{offsetMinutes} * 60;
    return seconds * 1000000 + micros;
}

} // namespace tw::venues
