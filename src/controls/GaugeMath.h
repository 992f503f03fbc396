// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The gauge's arithmetic, free of any widget: colour blending, the rounding
// multiply-divide that places the gradient bands, the bar width, the
// percentage and the caption positions.

#include "TColor.h"

#include <cstdint>

namespace tw::gauge {

// Number of gradient passes; band i covers the rows from MulDiv(H, i, 63)
// to MulDiv(H, i + 1, 63).
inline constexpr int GradientSteps = 64;

// a * b / c over a 64-bit product, rounded to the nearest integer with halves
// away from zero. -1 when c is 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);

// Mixes each colour byte of start towards end by step/63, truncating toward
// zero. The top byte of the result is 0; top bytes of the inputs are ignored.
TColor BlendColor(TColor start, TColor end, int step);

// The blend step that row y of a gauge `height` rows high shows once all
// passes are painted: the largest i for which MulDiv(height, i, 63) <= y.
int gradientStepOfRow(int height, int y);

// Width of the bar for a gauge `width` pixels wide: width * position / max,
// truncated, as a 32-bit coordinate. A maximum of 0 gives no bar.
int barWidth(int width, std::int64_t position, std::int64_t max);

// The whole percentage shown in percent mode, truncated toward zero; 0 when
// max is 0.
std::int64_t percentOf(std::int64_t position, std::int64_t max);

// The low 8 bits of a percentage, as handed to the progress event.
constexpr std::uint8_t progressByte(std::int64_t percent) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(percent) & 0xFF);
}

// Top of a caption `textHeight` high, centred on a gauge `height` high.
constexpr int captionTop(int height, int textHeight) {
    return height / 2 - textHeight / 2;
}

// Left edge of the right caption: two pixels from the right edge.
constexpr int rightCaptionLeft(int width, int textWidth) {
    return width - textWidth - 2;
}

// Left edge of the left caption.
inline constexpr int LeftCaptionLeft = 2;

} // namespace tw::gauge
