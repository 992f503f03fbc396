// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the chart's image tests share: an order of a fixed market, the dark
// palette they draw in and the comparison of two drawings.

#include "TakerOrder.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <cstdlib>

namespace tw::testing {

inline TakerOrder chartOrder(const char* venue, double price, double usd, TakerSide side) {
    TakerOrder o;
    o.venue = venue;
    o.symbol = "XBTUSD";
    o.price = price;
    o.usd = usd;
    o.side = side;
    return o;
}

inline QPalette darkChartPalette() {
    QPalette p;
    p.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
    p.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Mid, QColor(0x80, 0x80, 0x80));
    return p;
}

// Pixels of two same-sized drawings whose channels differ by more than text
// rasterising does; a moved or missing element changes far more of them.
inline qint64 pixelsOff(const QImage& a, const QImage& b) {
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d =
                std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                          std::abs(qBlue(p[x]) - qBlue(q[x]))});
            off += d > 40;
        }
    }
    return off;
}

// The share of such pixels a comparison allows: 0.2 %.
inline qint64 pixelsAllowed(const QImage& image) {
    return qint64(image.width()) * image.height() / 500;
}

} // namespace tw::testing
