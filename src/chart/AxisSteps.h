// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace tw::chart {

// A round step for a price axis: 1, 2, 2.5 or 5 times a power of ten, the
// smallest that keeps ticks at least minSpacing pixels apart over `pixels`.
double priceStep(double low, double high, double pixels, double minSpacing);
// The multiples of step within [low, high].
std::vector<double> priceTicks(double low, double high, double step);
// Decimals that show every tick of the step exactly.
int stepDecimals(double step);

// A round step for a time axis (1 s to 6 h), chosen the same way.
std::int64_t timeStep(std::int64_t startMs, std::int64_t endMs, double pixels, double minSpacing);
// The times within [startMs, endMs] that are multiples of step on the local
// clock, utcOffsetMs ahead of UTC.
std::vector<std::int64_t> timeTicks(std::int64_t startMs, std::int64_t endMs, std::int64_t step,
                                    std::int64_t utcOffsetMs);

} // namespace tw::chart
