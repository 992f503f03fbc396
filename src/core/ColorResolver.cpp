// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorResolver.h"

namespace tw {

namespace {

// Turns colour references into concrete colours. A system reference picks a palette role by its
// low byte, with Window for unlisted values, and takes that role's colour from the given palette;
// a plain colour only loses its top byte. The two-argument toQColor resolves first, then converts
// the result.
QPalette::ColorRole roleOf(TColor systemColor) {
    switch (systemColor & 0xFFU) {
    case 0x05:
        return QPalette::Base;
    case 0x08:
        return QPalette::WindowText;
    case 0x0D:
        return QPalette::Highlight;
    case 0x0E:
        return QPalette::HighlightedText;
    case 0x0F:
        return QPalette::Button;
    case 0x12:
        return QPalette::ButtonText;
    default:
        return QPalette::Window;
    }
}

} // namespace

TColor resolveColor(TColor color, const QPalette& palette) {
    if (!isSystemColor(color))
        return color & 0xFFFFFFU;
    const QColor c = palette.color(roleOf(color));
    return rgbColor(c.red(), c.green(), c.blue());
}

QColor toQColor(TColor color, const QPalette& palette) {
    return toQColor(resolveColor(color, palette));
}

QColor toQColor(TColor rgb) {
    return QColor(colorRed(rgb), colorGreen(rgb), colorBlue(rgb));
}

} // namespace tw
