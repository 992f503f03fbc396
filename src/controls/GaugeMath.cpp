// SPDX-License-Identifier: GPL-3.0-or-later
#include "GaugeMath.h"

#include <cmath>
#include <limits>

namespace tw::gauge {

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // Adding half the divisor to the magnitude rounds halves away from zero once the sign is back:
    // 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
    std::int64_t result = (magnitude + divisor / 2) / divisor;
    if ((product < 0) != (c < 0))
        result = -result;
    // A true result of -1 looks the same to the caller as this failure.
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}

TColor BlendColor(TColor start, TColor end, int step) {
    // Step 0 gives s and step 63 exactly e. From 255 to 0, step 1 adds -255 / 63 = -4, giving 251.
    const auto blend = [step](int s, int e) { return s + ((e - s) * step) / 63; };
    const auto byte = [](int v) { return static_cast<TColor>(v) & 0xFF; };
    return byte(blend(colorRed(start), colorRed(end))) |
           (byte(blend(colorGreen(start), colorGreen(end))) << 8) |
           (byte(blend(colorBlue(start), colorBlue(end))) << 16);
}

int gradientStepOfRow(int height, int y) {
    int step = 0;
    // Bands can start on the same row, and the last one painted shows. For height 10, row 0 gives
    // step 3 and row 9 gives step 59.
    for (int i = 0; i < GradientSteps; ++i)
        if (MulDiv(height, i, 63) <= y)
            step = i;
    return step;
}

int barWidth(int width, std::int64_t position, std::int64_t max) {
    if (max == 0)
        return 0;
    // The product wraps as the 64-bit arithmetic of the drawing code would.
    const auto product = static_cast<std::int64_t>(static_cast<std::uint64_t>(width) *
                                                   static_cast<std::uint64_t>(position));
    // Dividing the lowest 64-bit value by -1 would overflow, so this case negates in unsigned
    // arithmetic, which wraps.
    if (max == -1)
        return static_cast<int>(
            static_cast<std::uint32_t>(0 - static_cast<std::uint64_t>(product)));
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(product / max)));
}

std::int64_t percentOf(std::int64_t position, std::int64_t max) {
    if (max == 0)
        return 0;
    const auto hundredfold = static_cast<std::int64_t>(static_cast<std::uint64_t>(position) * 100U);
    // Dividing as doubles avoids the integer overflow of that same case, but quotients beyond 2^53
    // lose their low digits.
    const double quotient = std::trunc(static_cast<double>(hundredfold) / static_cast<double>(max));
    // Only -2^63 / -1 leaves the range.
    if (quotient >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(quotient);
}

} // namespace tw::gauge
