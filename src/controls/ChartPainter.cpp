// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartPainter.h"

#include "LiquidationMarker.h"
#include "MarkerImage.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tw::chart {

namespace {

// Paints a chart scene in three layers: paintPlot() the plot's contents, paintFrame() the
// surroundings with axis labels, title and notice, and paintOverlay() the crosshair and details at
// the pointer; paintChart() runs them in that order. paintPlot() can repaint a strip of the plot:
// things are laid out from the whole scene and then clipped, so a strip fits in with what is
// around it. ChartCanvas relies on this, and on placeWords() and markerReach() giving it the
// places used here. The three layers restore the painter's state when done.
constexpr double Pad = 4;
constexpr int SpanAlpha = 38;
constexpr int HighlightAlpha = 96;
constexpr int BubbleAlpha = 150;
constexpr double LineWidth = 1.0;      // logical pixels
constexpr double HighlightWidth = 1.5; // the outline of a highlighted span
constexpr double BandRows = 64;        // device rows

QColor fromTColor(TColor c) {
    return QColor(colorRed(c), colorGreen(c), colorBlue(c));
}

// Used as a divisor, so it falls back to 1 without a device and does not go below 1.
double ratioOf(const QPainter& p) {
    return p.device() ? std::max(p.device()->devicePixelRatioF(), 1.0) : 1.0;
}

// Qt's raster engine hands a fill of more than about a hundred device rows
// to its thread pool; for the chart's many tall, thin fills the hand-over
// costs far more than the fill. Bands of fewer rows are filled at once.
void fillBanded(QPainter& p, const QRectF& area, const QColor& colour) {
    // At ratio 2 a band is 32 logical pixels, so a height of 200 takes seven fills, the last one 8
    // high. An area of no height draws nothing.
    const double band = BandRows / ratioOf(p);
    for (double top = area.top(); top < area.bottom(); top += band)
        p.fillRect(QRectF(area.left(), top, area.width(), std::min(band, area.bottom() - top)),
                   colour);
}

// An antialiased upright line cut the same way; each piece is its own
// stroke, and pieces meeting on a device row leave no seam.
void strokeUprightBanded(QPainter& p, double x, double top, double bottom) {
    const double band = BandRows / ratioOf(p);
    for (double y = top; y < bottom;) {
        // Cuts fall on multiples of the band counted from zero, not from the line's top: at ratio
        // 1 a line from 10 to 150 breaks at 64 and 128. That puts them on device rows as long as
        // the painter is offset by whole device pixels, as ChartCanvas does.
        const double next = std::min(bottom, (std::floor(y / band) + 1) * band);
        p.drawLine(QLineF(x, y, x, next));
        y = next;
    }
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

bool meets(double left, double right, const QRectF& area) {
    return right >= area.left() && left <= area.right();
}

// Markets after the first are told apart by their outline.
// clang-format off
constexpr std::array<Qt::PenStyle, 4> MarketOutlines{
    Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
// clang-format on

QColor spanColour(const Span& s, const ChartStyle& style) {
    return s.neutral ? style.neutralSpan : (s.colour == clBuyers ? style.buyers : style.sellers);
}

void drawSpans(QPainter& p, const Scene& scene, const ChartStyle& style, const QRectF& area) {
    const QRectF& plot = scene.view.plot;
    for (const Span& s : scene.spans) {
        if (!meets(s.left, s.right, area))
            continue;
        const QColor base = spanColour(s, style);
        const QRectF whole(QPointF(s.left, plot.top()), QPointF(s.right, plot.bottom()));
        // Upright edges need no antialiasing; it would cost a pass per span.
        p.setRenderHint(QPainter::Antialiasing, false);
        fillBanded(p, whole.intersected(area),
                   withAlpha(base, s.highlighted ? HighlightAlpha : SpanAlpha));
        p.setRenderHint(QPainter::Antialiasing, true);
        if (s.highlighted) {
            // Inset by half the pen, the outline stays inside the span. It is built from the whole
            // span, not the part in the area, so a strip that cuts through a span gets no edge of
            // its own there.
            const QRectF o = whole.adjusted(HighlightWidth / 2, HighlightWidth / 2,
                                            -HighlightWidth / 2, -HighlightWidth / 2);
            p.setPen(QPen(base, HighlightWidth, Qt::SolidLine, Qt::FlatCap));
            // The uprights take the corners and the level lines stop short of them, so that no
            // corner is drawn twice.
            const double reach = HighlightWidth / 2;
            strokeUprightBanded(p, o.left(), o.top() - reach, o.bottom() + reach);
            strokeUprightBanded(p, o.right(), o.top() - reach, o.bottom() + reach);
            p.drawLine(QLineF(o.left() + reach, o.top(), o.right() - reach, o.top()));
            p.drawLine(QLineF(o.left() + reach, o.bottom(), o.right() - reach, o.bottom()));
        }
    }
    if (style.compact)
        return;
    // Words come after the last span's fill, so a later span cannot tint an earlier word.
    const QFontMetricsF metrics(style.font);
    p.setPen(style.text);
    for (const WordPlacement& w : placeWords(scene, style)) {
        if (meets(w.x, w.x + w.width, area))
            p.drawText(QPointF(w.x, plot.top() + metrics.ascent() + 2), scene.spans[w.span].word);
    }
}

// Upright and level lines: crisp without antialiasing, filled as thin
// rectangles so that none goes through the thread pool.
void drawGrid(QPainter& p, const Scene& scene, const ChartStyle& style, const QRectF& area) {
    const QRectF& plot = scene.view.plot;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Tick& t : scene.priceTicks)
        p.fillRect(QRectF(area.left(), t.position - 0.5, area.width(), 1), style.grid);
    for (const Tick& t : scene.timeTicks) {
        if (meets(t.position - 1, t.position + 1, area))
            fillBanded(p, QRectF(t.position - 0.5, plot.top(), 1, plot.height()), style.grid);
    }
    p.restore();
}

// The line is one upright bar per column, from its high to its low and on
// to the previous close where it joins: axis-aligned rectangles that need no
// antialiasing, so a full hour of columns fills fast. Only a join across
// more than a column (a sparse range) is drawn as a slanted line.
void drawLine(QPainter& p, const Scene& scene, const ChartStyle& style, const QRectF& area) {
    const double ratio = ratioOf(p);
    const double width = std::max(LineWidth, 1.0 / ratio);
    const double band = BandRows / ratio;
    const auto& line = scene.line;
    // The columns that reach into the area, and one more on each side for the joins.
    const auto byX = [](const LineColumn& c, double x) { return c.x < x; };
    // The searches need the columns sorted by x. Stepping out by one on each side lets a join that
    // begins or ends outside the area be drawn across it.
    auto first = std::lower_bound(line.begin(), line.end(), area.left() - width, byX);
    auto last = std::lower_bound(first, line.end(), area.right() + width, byX);
    if (first != line.begin())
        --first;
    if (last != line.end())
        ++last;
    std::vector<QRectF> bars;
    std::vector<QLineF> joins;
    bars.reserve(static_cast<std::size_t>(last - first));
    // The first column in the range may join to one before it, so previous starts there when there
    // is one.
    const LineColumn* previous = first != line.begin() ? &*(first - 1) : nullptr;
    for (auto it = first; it != last; ++it) {
        const LineColumn& c = *it;
        double top = c.yHigh;
        double bottom = c.yLow;
        if (previous && c.joined) {
            // y grows downwards, so the high has the smaller y: with a previous close at 40 and a
            // range from 50 to 60 the bar runs from 40 to 60. Columns further apart than one and a
            // half widths get a slanted line from the previous close to this column's open.
            if (c.x - previous->x <= 1.5 * width) {
                top = std::min(top, previous->yClose);
                bottom = std::max(bottom, previous->yClose);
            } else {
                joins.emplace_back(previous->x, previous->yClose, c.x, c.yOpen);
            }
        }
        // One trade still shows: a range of no height is a dot. A tall bar
        // goes in bands, as the fills do.
        const double barTop = top - width / 2;
        const double barBottom = bottom + width / 2;
        for (double y = barTop; y < barBottom; y += band)
            bars.emplace_back(c.x - width / 2, y, width, std::min(band, barBottom - y));
        previous = &c;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(style.line);
    p.drawRects(bars.data(), static_cast<int>(bars.size()));
    // Restoring brings back the antialiasing that paintPlot() switched on, which the slanted joins
    // below need.
    p.restore();
    if (!joins.empty()) {
        p.setPen(QPen(style.line, width, Qt::SolidLine, Qt::FlatCap));
        p.drawLines(joins.data(), static_cast<int>(joins.size()));
    }
}

// A bubble drawn once per look and size, then copied (MarkerImage.h).
const QImage& bubbleImage(double radius, const QColor& fill, const QPen& outline, double ratio) {
    // Rounding to quarter pixels lets markers of nearly equal size share an image: a radius of
    // 5.13 becomes 5.25. With an outline of 1 the side is then 14.5, which counts the outline in
    // full on both sides and leaves a spare pixel around it.
    const double quantised = std::round(radius * 4) / 4;
    const double side = 2 * (quantised + outline.widthF()) + 2;
    return markerImage(markerLook(0, quantised, fill, outline, ratio), side, ratio,
                       [&](QPainter& p) {
                           p.setPen(outline);
                           p.setBrush(fill);
                           p.drawEllipse(QPointF(side / 2, side / 2), quantised, quantised);
                       });
}

// Every marker kind is drawn here, within markerReach() of its centre.
void drawMarker(QPainter& p, const Marker& m, const ChartStyle& style, bool hovered) {
    const double ratio = ratioOf(p);
    switch (m.kind) {
    case MarkerKind::WhaleBuy:
    case MarkerKind::WhaleSell: {
        const QColor side = m.kind == MarkerKind::WhaleBuy ? style.buyers : style.sellers;
        QPen outline(m.market == 0 ? side.darker(150) : style.text, hovered ? 2.0 : 1.0);
        // The modulo keeps the index inside the table: market 5 gets the same dashes as market 1.
        outline.setStyle(
            MarketOutlines[static_cast<std::size_t>(m.market) % MarketOutlines.size()]);
        const QImage& bubble = bubbleImage(m.radius, withAlpha(side, BubbleAlpha), outline, ratio);
        // The image's size is in device pixels; divided by the ratio it is the logical size needed
        // to centre it on the marker.
        const QSizeF size = QSizeF(bubble.size()) / ratio;
        p.drawImage(QPointF(m.x - size.width() / 2, m.y - size.height() / 2), bubble);
        break;
    }
    case MarkerKind::LongLiquidated:
    case MarkerKind::ShortLiquidated: {
        QPen outline(style.text, hovered ? 2.0 : 1.0);
        outline.setStyle(
            MarketOutlines[static_cast<std::size_t>(m.market) % MarketOutlines.size()]);
        drawLiquidationMarker(p, m, outline);
        break;
    }
    }
}

void drawLabelBox(QPainter& p, const QRectF& box, const QString& text, const ChartStyle& style) {
    p.setPen(QPen(style.grid, 1));
    p.setBrush(style.background);
    p.drawRect(box);
    p.setPen(style.text);
    p.drawText(box.adjusted(Pad, 0, -Pad, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// A line of text on a box of the background, at the top of the plot.
void drawNotice(QPainter& p, const QRectF& plot, const QString& text, const ChartStyle& style) {
    const QFontMetricsF metrics(style.font);
    const double width = std::min(metrics.horizontalAdvance(text) + 2 * Pad, plot.width());
    // Starts a text line below the plot's top, so the box clears the span words drawn there.
    const QRectF box(plot.center().x() - width / 2, plot.top() + metrics.height() + Pad, width,
                     metrics.height() + 2);
    drawLabelBox(p, box, metrics.elidedText(text, Qt::ElideRight, width - 2 * Pad), style);
}

void drawCrosshair(QPainter& p, const Scene& scene, const ChartStyle& style, QPointF at) {
    const QRectF& plot = scene.view.plot;
    if (!plot.contains(at))
        return;
    QPen dashed(style.text, 1, Qt::DashLine);
    p.setPen(dashed);
    p.drawLine(QLineF(plot.left(), at.y(), plot.right(), at.y()));
    p.drawLine(QLineF(at.x(), plot.top(), at.x(), plot.bottom()));
    // The labels lie right of and below the plot, where plotArea() leaves a compact chart no room.
    if (style.compact)
        return;
    const QFontMetricsF metrics(style.font);
    const double h = metrics.height() + 2;
    const QString price = crosshairPrice(scene.view, at.y());
    drawLabelBox(
        p, QRectF(plot.right(), at.y() - h / 2, metrics.horizontalAdvance(price) + 2 * Pad, h),
        price, style);
    const QString time = crosshairTime(scene.view, at.x());
    const double w = metrics.horizontalAdvance(time) + 2 * Pad;
    drawLabelBox(p, QRectF(at.x() - w / 2, plot.bottom(), w, h), time, style);
}

void drawDetails(QPainter& p, const QRectF& rect, const QString& text, QPointF at,
                 const ChartStyle& style) {
    const QFontMetricsF metrics(style.font);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 400, 400), Qt::AlignLeft, text);
    // The box goes below and right of the pointer and flips to its other side at an edge: with the
    // pointer at 500, a width of 150 and the rect ending at 600 it would reach 662, so its right
    // side moves to 488.
    QRectF box(at + QPointF(12, 12), bounds.size() + QSizeF(2 * Pad, 2 * Pad));
    if (box.right() > rect.right())
        box.moveRight(at.x() - 12);
    if (box.bottom() > rect.bottom())
        box.moveBottom(at.y() - 12);
    p.setPen(QPen(style.grid, 1));
    p.setBrush(style.background);
    p.drawRect(box);
    p.setPen(style.text);
    p.drawText(box.adjusted(Pad, Pad, -Pad, -Pad), Qt::AlignLeft | Qt::AlignTop, text);
}

void drawAxisLabels(QPainter& p, const Scene& scene, const ChartStyle& style) {
    const QRectF& plot = scene.view.plot;
    const QFontMetricsF metrics(style.font);
    p.setPen(style.text);
    for (const Tick& t : scene.priceTicks)
        p.drawText(QPointF(plot.right() + Pad, t.position + metrics.ascent() / 2 - 1), t.label);
    for (const Tick& t : scene.timeTicks) {
        const double width = metrics.horizontalAdvance(t.label);
        // A label may stick out by Pad: with the plot starting at 4 and a label 30 wide, a tick at
        // 16 is drawn from 1, but one at 12 would start at -3 and is left out.
        if (t.position - width / 2 < plot.left() - Pad ||
            t.position + width / 2 > plot.right() + Pad)
            continue; // a label cut at the edge reads as another time
        p.drawText(QPointF(t.position - width / 2, plot.bottom() + Pad + metrics.ascent()),
                   t.label);
    }
}

} // namespace

ChartStyle ChartStyle::fromPalette(const QPalette& palette, const QFont& font) {
    ChartStyle style;
    style.background = palette.color(QPalette::Base);
    style.text = palette.color(QPalette::Text);
    style.grid = withAlpha(palette.color(QPalette::Text), 48);
    style.line = palette.color(QPalette::Text);
    style.neutralSpan = palette.color(QPalette::Mid);
    style.buyers = fromTColor(clBuyers);
    style.sellers = fromTColor(clSellers);
    style.font = font;
    return style;
}

QRectF plotArea(const QRectF& rect, const ChartStyle& style) {
    if (style.compact)
        return rect.adjusted(1, 1, -1, -1);
    const QFontMetricsF metrics(style.font);
    // A sample text sets the width kept on the right for prices; the line kept above holds the
    // title and the one below the time labels.
    const double priceWidth = metrics.horizontalAdvance(QStringLiteral("000,000.0")) + 2 * Pad;
    const double lineHeight = metrics.height();
    return rect.adjusted(Pad, lineHeight + Pad, -priceWidth, -(lineHeight + 2 * Pad));
}

// Used to pick the markers for a strip and, by ChartCanvas, the strips for a marker. Were it too
// small, cut-off markers or remains of old ones would stay in the kept image. For a liquidation
// the farthest triangle corner counts if it lies beyond the radius.
double markerReach(const Marker& marker) {
    double reach = marker.radius;
    if (isLiquidation(marker.kind)) {
        for (const QPointF& corner : liquidationTriangle(marker))
            reach = std::max(reach, std::hypot(corner.x() - marker.x, corner.y() - marker.y));
    }
    // The marker's image around it: the hovered outline, a margin and the
    // rounding of its place to a device pixel.
    return reach + 4;
}

// Goes through the spans in scene order, and a word once placed keeps its place: one that would
// start before the previous word's end plus Pad is left out. After a word ending at 100 the next
// must start at 104 or later.
std::vector<WordPlacement> placeWords(const Scene& scene, const ChartStyle& style) {
    std::vector<WordPlacement> words;
    if (style.compact)
        return words;
    const QRectF& plot = scene.view.plot;
    const QFontMetricsF metrics(style.font);
    double wordsEnd = plot.left();
    for (std::size_t i = 0; i < scene.spans.size(); ++i) {
        const Span& s = scene.spans[i];
        if (s.word.isEmpty())
            continue;
        const double width = metrics.horizontalAdvance(s.word);
        // Centred on the span, then held inside the plot. When a word is wider than the plot, the
        // inner max keeps the upper bound from falling below the lower one, which std::clamp does
        // not allow.
        const double x = std::clamp((s.left + s.right - width) / 2, plot.left(),
                                    std::max(plot.left(), plot.right() - width));
        if (x < wordsEnd)
            continue;
        words.push_back({i, x, width});
        wordsEnd = x + width + Pad;
    }
    return words;
}

QString crosshairPrice(const Viewport& view, double y) {
    const double price = view.priceAt(y);
    const double range = view.high - view.low;
    // Enough decimals to tell two pixels apart.
    const double perPixel = range / std::max(view.plot.height(), 1.0);
    // A range of 50 over 400 pixels is 0.125 a pixel; minus its logarithm is 0.9, rounded up to 1
    // decimal. From 1 a pixel upwards no decimals are shown, and 8 is the most.
    const int decimals =
        perPixel >= 1 ? 0 : std::min(8, static_cast<int>(std::ceil(-std::log10(perPixel))));
    return QLocale().toString(price, 'f', decimals);
}

QString crosshairTime(const Viewport& view, double x) {
    const std::int64_t day = 24LL * 60 * 60 * 1000;
    std::int64_t ofDay = (view.msAt(x) + view.utcOffsetMs) % day;
    // The remainder takes the sign of the sum, so a moment before 1970 gives a negative one:
    // -3,600,000 becomes 82,800,000, shown as 23:00:00.
    if (ofDay < 0)
        ofDay += day;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ofDay))
        .toString(QStringLiteral("HH:mm:ss"));
}

void paintPlot(QPainter& p, const Scene& scene, const ChartStyle& style, const Hit& hover,
               const QRectF& area) {
    const QRectF part = area.intersected(scene.view.plot);
    if (part.isEmpty())
        return;
    p.save();
    p.setClipRect(part);
    p.setFont(style.font);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The layers go from back to front. The fresh background lets a strip be painted over old
    // pixels without the translucent spans and grid adding up.
    fillBanded(p, part, style.background);
    drawSpans(p, scene, style, part);
    drawGrid(p, scene, style, part);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawLine(p, scene, style, part);
    // hover.index counts in scene.markers, so the loop goes by index and markers outside the area
    // still count.
    for (std::size_t i = 0; i < scene.markers.size(); ++i) {
        const Marker& m = scene.markers[i];
        const double reach = markerReach(m);
        if (meets(m.x - reach, m.x + reach, part))
            drawMarker(p, m, style, hover.kind == Hit::Kind::Marker && hover.index == i);
    }
    if (!scene.empty.isEmpty()) {
        p.setPen(style.text);
        p.drawText(scene.view.plot, Qt::AlignCenter, scene.empty);
    }
    p.restore();
}

void paintFrame(QPainter& p, const QRectF& rect, const Scene& scene, const ChartStyle& style) {
    const QRectF& plot = scene.view.plot;
    p.save();
    p.setFont(style.font);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // The background around the plot, which is drawn on its own.
    fillBanded(p, QRectF(rect.left(), rect.top(), rect.width(), plot.top() - rect.top()),
               style.background);
    fillBanded(p, QRectF(rect.left(), plot.bottom(), rect.width(), rect.bottom() - plot.bottom()),
               style.background);
    fillBanded(p, QRectF(rect.left(), plot.top(), plot.left() - rect.left(), plot.height()),
               style.background);
    fillBanded(p, QRectF(plot.right(), plot.top(), rect.right() - plot.right(), plot.height()),
               style.background);
    // The border on the plot's edge, as four thin fills.
    const QRectF edge = plot.adjusted(-0.5, -0.5, 0.5, 0.5);
    p.fillRect(QRectF(edge.left(), edge.top(), edge.width(), 1), style.grid);
    p.fillRect(QRectF(edge.left(), edge.bottom() - 1, edge.width(), 1), style.grid);
    // The uprights leave out the first and last pixel: the level edges already cover the corners,
    // and a translucent grid colour laid twice would show stronger there.
    fillBanded(p, QRectF(edge.left(), edge.top() + 1, 1, edge.height() - 2), style.grid);
    fillBanded(p, QRectF(edge.right() - 1, edge.top() + 1, 1, edge.height() - 2), style.grid);
    if (!style.compact) {
        drawAxisLabels(p, scene, style);
        if (!scene.title.isEmpty()) {
            const QFontMetricsF metrics(style.font);
            p.setPen(style.text);
            p.drawText(QPointF(rect.left() + Pad, rect.top() + metrics.ascent() + 1), scene.title);
        }
        // The notice lies over the plot but is drawn with the frame, so a new notice leaves the
        // kept image valid; the plot must already be on the painter here.
        if (!scene.notice.isEmpty()) {
            p.setRenderHint(QPainter::Antialiasing, true);
            drawNotice(p, plot, scene.notice, style);
        }
    }
    p.restore();
}

void paintOverlay(QPainter& p, const QRectF& rect, const Scene& scene, const ChartStyle& style,
                  const ChartOverlay& overlay) {
    if (!overlay.pointer)
        return;
    p.save();
    p.setFont(style.font);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    drawCrosshair(p, scene, style, *overlay.pointer);
    const QString* details = nullptr;
    // The index is checked against the scene, so a hover that does not fit it shows no details.
    if (overlay.hover.kind == Hit::Kind::Marker && overlay.hover.index < scene.markers.size())
        details = &scene.markers[overlay.hover.index].details;
    else if (overlay.hover.kind == Hit::Kind::Span && overlay.hover.index < scene.spans.size())
        details = &scene.spans[overlay.hover.index].details;
    if (details && !style.compact)
        drawDetails(p, rect, *details, *overlay.pointer, style);
    p.restore();
}

void paintChart(QPainter& p, const QRectF& rect, const Scene& scene, const ChartStyle& style,
                const ChartOverlay& overlay) {
    // The plot goes first because the border, the notice and the crosshair lie over it.
    paintPlot(p, scene, style, overlay.hover, scene.view.plot);
    paintFrame(p, rect, scene, style);
    paintOverlay(p, rect, scene, style, overlay);
}

} // namespace tw::chart
