// SPDX-License-Identifier: GPL-3.0-or-later
#include "AxisSteps.h"

#include <array>
#include <cmath>

namespace tw::chart {

namespace {

// Picks round spacings for price and time axes and lists the ticks that fall on them. priceStep
// and timeStep turn a range and its pixels into a step; priceTicks and timeTicks take such a step,
// and stepDecimals finds the decimals its labels need. No state is kept between calls, and times
// are in milliseconds.
constexpr std::int64_t Second = 1000;
constexpr std::int64_t Minute = 60 * Second;
constexpr std::int64_t Hour = 60 * Minute;

// clang-format off
constexpr std::array<std::int64_t, 16> TimeSteps{
    Second, 2 * Second, 5 * Second, 10 * Second, 15 * Second, 30 * Second,
    Minute, 2 * Minute, 5 * Minute, 10 * Minute, 15 * Minute, 30 * Minute,
    Hour,   2 * Hour,   3 * Hour,   6 * Hour};
constexpr std::array<double, 4> Mantissas{1.0, 2.0, 2.5, 5.0};
// clang-format on

} // namespace

double priceStep(double low, double high, double pixels, double minSpacing) {
    const double range = high - low;
    // Written as negated tests so that NaN is turned away too.
    if (!(range > 0) || !(pixels > 0))
        return 1.0;
    // The smallest step that keeps ticks minSpacing apart: a range of 10 over 400 pixels at 50
    // apart needs 1.25, which becomes 2. A need of 7 passes 5 and moves on to the next power,
    // giving 10.
    const double least = range * std::max(minSpacing, 1.0) / pixels;
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (const double m : Mantissas)
            if (m * power >= least * (1 - 1e-9))
                return m * power;
        power *= 10;
    }
}

std::vector<double> priceTicks(double low, double high, double step) {
    std::vector<double> ticks;
    if (!(step > 0) || !(high >= low))
        return ticks;
    // Multiplying a counter avoids the error that repeated adding would pile up. The small
    // tolerance keeps ticks lying on a bound: 99.5 to 104 by 2 gives 100, 102 and 104.
    for (double n = std::ceil(low / step - 1e-9); n * step <= high + step * 1e-9; n += 1)
        ticks.push_back(n * step);
    return ticks;
}

int stepDecimals(double step) {
    for (int decimals = 0; decimals < 10; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        // A step of 0.25 fails as 0.25 and 2.5 but is whole as 25, so it needs 2 decimals.
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled)
            return decimals;
    }
    return 10;
}

std::int64_t timeStep(std::int64_t startMs, std::int64_t endMs, double pixels, double minSpacing) {
    if (endMs <= startMs || !(pixels > 0))
        return TimeSteps.back();
    const double least = static_cast<double>(endMs - startMs) * minSpacing / pixels;
    for (const std::int64_t step : TimeSteps)
        if (static_cast<double>(step) >= least)
            return step;
    // When even six hours is too tight, that largest step is used and ticks stand closer than
    // minSpacing.
    return TimeSteps.back();
}

std::vector<std::int64_t> timeTicks(std::int64_t startMs, std::int64_t endMs, std::int64_t step,
                                    std::int64_t utcOffsetMs) {
    std::vector<std::int64_t> ticks;
    if (step <= 0 || endMs < startMs)
        return ticks;
    // Ticks are aligned in local time and shifted back. At UTC+5:30 with an hourly step, a start
    // of 10:10 UTC is 15:40 local, so the first tick is 16:00 local, or 10:30 UTC.
    const std::int64_t local = startMs + utcOffsetMs;
    std::int64_t rest = local % step;
    // The remainder of a negative time is negative in C++; adding the step brings it into range,
    // so that first still rounds up.
    if (rest < 0)
        rest += step;
    const std::int64_t first = rest == 0 ? local : local - rest + step;
    for (std::int64_t t = first - utcOffsetMs; t <= endMs; t += step)
        ticks.push_back(t);
    return ticks;
}

} // namespace tw::chart
