// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tw {

// Colours are 0x00BBGGRR values (red in the low byte). clBtnFace names the
// desktop's button-face colour and is resolved when drawn.
using TColor = std::uint32_t;

// clang-format off
inline constexpr TColor clBlack    = 0x000000;
inline constexpr TColor clWhite    = 0xFFFFFF;
inline constexpr TColor clGray     = 0x808080;
inline constexpr TColor clSilver   = 0xC0C0C0;
inline constexpr TColor clBtnFace  = 0xFF00000F;
inline constexpr TColor clBuyers   = 16754511; // 0xFFA74F, light blue
inline constexpr TColor clSellers  = 2255615;  // 0x226AFF, orange red
// clang-format on

constexpr int colorRed(TColor c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int colorGreen(TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int colorBlue(TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
// System colour references carry 0xFF in the top byte and the colour's index
// below; they are resolved against the palette when drawn.
constexpr bool isSystemColor(TColor c) {
    return (c & 0xFF000000U) == 0xFF000000U;
}
constexpr TColor rgbColor(int r, int g, int b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

} // namespace tw
