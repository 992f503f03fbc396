#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the application icon's SVG into the PNG sizes that menus and docks
# use (packaging/icons/<size>/tidewatch.png). Run again after changing the SVG.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
svg="$top/src/app/resources/tidewatch.svg"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$top/packaging/icons/$size"
    # The SVG is 64 units wide: 72 dpi per 64 px.
    /usr/bin/convert -background none -density "$((72 * size / 64 + 1))" "$svg" \
        -resize "${size}x${size}" -strip "PNG32:$top/packaging/icons/$size/tidewatch.png"
done
