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

constexpr double Pad = 4;
constexpr int SpanAlpha = 38;
constexpr int HighlightAlpha = 96;
constexpr int BubbleAlpha = 150;
constexpr double LineWidth = 1.0; // logical pixels

QColor fromTColor(TColor c) {
    return QColor(colorRed(c), colorGreen(c), colorBlue(c));
}

// Qt's raster engine hands a fill of more than about a hundred device rows
// to its thread pool; for the chart's many tall, thin fills the hand-over
// costs far more than the fill. Bands of fewer rows are filled at once.
void fillBanded(QPainter& p, const QRectF& area, const QColor& colour) {
    const double ratio = p.device() ? std::max(p.device()->devicePixelRatioF(), 1.0) : 1.0;
    const double band = 64.0 / ratio;
    for (double top = area.top(); top < area.bottom(); top += band)
        p.fillRect(QRectF(area.left(), top, area.width(), std::min(band, area.bottom() - top)),
                   colour);
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Markets after the first are told apart by their outline.
// clang-format off
constexpr std::array<Qt::PenStyle, 4> MarketOutlines{
    Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
// clang-format on

void drawSpans(QPainter& p, const Scene& scene, const ChartStyle& style) {
    const QRectF& plot = scene.view.plot;
    const QFontMetricsF metrics(style.font);
    double wordsEnd = plot.left(); // words never overlap: one that would is left out
    for (const Span& s : scene.spans) {
        const QColor base =
            s.neutral ? style.neutralSpan : (s.colour == clBuyers ? style.buyers : style.sellers);
        const QRectF area(QPointF(s.left, plot.top()), QPointF(s.right, plot.bottom()));
        // Upright edges need no antialiasing; it would cost a pass per span.
        p.setRenderHint(QPainter::Antialiasing, false);
        fillBanded(p, area, withAlpha(base, s.highlighted ? HighlightAlpha : SpanAlpha));
        p.setRenderHint(QPainter::Antialiasing, true);
        if (s.highlighted) {
            p.setPen(QPen(base, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(area.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        if (!s.word.isEmpty() && !style.compact) {
            const double width = metrics.horizontalAdvance(s.word);
            const double x = std::clamp((s.left + s.right - width) / 2, plot.left(),
                                        std::max(plot.left(), plot.right() - width));
            if (x < wordsEnd)
                continue;
            p.setPen(style.text);
            p.drawText(QPointF(x, plot.top() + metrics.ascent() + 2), s.word);
            wordsEnd = x + width + Pad;
        }
    }
}

void drawAxes(QPainter& p, const Scene& scene, const ChartStyle& style) {
    const QRectF& plot = scene.view.plot;
    const QFontMetricsF metrics(style.font);
    // Upright and level lines: crisp without antialiasing, and far cheaper.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(style.grid, 1));
    p.setBrush(Qt::NoBrush);
    for (const Tick& t : scene.priceTicks)
        p.drawLine(QLineF(plot.left(), t.position, plot.right(), t.position));
    for (const Tick& t : scene.timeTicks)
        p.drawLine(QLineF(t.position, plot.top(), t.position, plot.bottom()));
    p.drawRect(plot);
    p.restore();
    if (style.compact)
        return;
    p.setPen(style.text);
    for (const Tick& t : scene.priceTicks)
        p.drawText(QPointF(plot.right() + Pad, t.position + metrics.ascent() / 2 - 1), t.label);
    for (const Tick& t : scene.timeTicks) {
        const double width = metrics.horizontalAdvance(t.label);
        if (t.position - width / 2 < plot.left() - Pad ||
            t.position + width / 2 > plot.right() + Pad)
            continue; // a label cut at the edge reads as another time
        p.drawText(QPointF(t.position - width / 2, plot.bottom() + Pad + metrics.ascent()),
                   t.label);
    }
}

// The line is one upright bar per column, from its high to its low and on
// to the previous close where it joins: axis-aligned rectangles that need no
// antialiasing, so a full hour of columns fills fast. Only a join across
// more than a column (a sparse range) is drawn as a slanted line.
void drawLine(QPainter& p, const Scene& scene, const ChartStyle& style) {
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double devicePixel = 1.0 / std::max(ratio, 1.0);
    const double width = std::max(LineWidth, devicePixel);
    std::vector<QRectF> bars;
    std::vector<QLineF> joins;
    bars.reserve(scene.line.size());
    const LineColumn* previous = nullptr;
    for (const LineColumn& c : scene.line) {
        double top = c.yHigh;
        double bottom = c.yLow;
        if (previous && c.joined) {
            if (c.x - previous->x <= 1.5 * width) {
                top = std::min(top, previous->yClose);
                bottom = std::max(bottom, previous->yClose);
            } else {
                joins.emplace_back(previous->x, previous->yClose, c.x, c.yOpen);
            }
        }
        // One trade still shows: a range of no height is a dot.
        bars.emplace_back(c.x - width / 2, top - width / 2, width, bottom - top + width);
        previous = &c;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(style.line);
    p.drawRects(bars.data(), static_cast<int>(bars.size()));
    p.restore();
    if (!joins.empty()) {
        p.setPen(QPen(style.line, width, Qt::SolidLine, Qt::FlatCap));
        p.drawLines(joins.data(), static_cast<int>(joins.size()));
    }
}

// A bubble drawn once per look and size, then copied (MarkerImage.h).
const QImage& bubbleImage(double radius, const QColor& fill, const QPen& outline, double ratio) {
    const double quantised = std::round(radius * 4) / 4;
    const double side = 2 * (quantised + outline.widthF()) + 2;
    return markerImage(markerLook(0, quantised, fill, outline, ratio), side, ratio,
                       [&](QPainter& p) {
                           p.setPen(outline);
                           p.setBrush(fill);
                           p.drawEllipse(QPointF(side / 2, side / 2), quantised, quantised);
                       });
}

void drawMarker(QPainter& p, const Marker& m, const ChartStyle& style, bool hovered) {
    const double ratio = p.device() ? std::max(p.device()->devicePixelRatioF(), 1.0) : 1.0;
    switch (m.kind) {
    case MarkerKind::WhaleBuy:
    case MarkerKind::WhaleSell: {
        const QColor side = m.kind == MarkerKind::WhaleBuy ? style.buyers : style.sellers;
        QPen outline(m.market == 0 ? side.darker(150) : style.text, hovered ? 2.0 : 1.0);
        outline.setStyle(
            MarketOutlines[static_cast<std::size_t>(m.market) % MarketOutlines.size()]);
        const QImage& bubble = bubbleImage(m.radius, withAlpha(side, BubbleAlpha), outline, ratio);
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
    const double priceWidth = metrics.horizontalAdvance(QStringLiteral("000,000.0")) + 2 * Pad;
    const double lineHeight = metrics.height();
    return rect.adjusted(Pad, lineHeight + Pad, -priceWidth, -(lineHeight + 2 * Pad));
}

QString crosshairPrice(const Viewport& view, double y) {
    const double price = view.priceAt(y);
    const double range = view.high - view.low;
    // Enough decimals to tell two pixels apart.
    const double perPixel = range / std::max(view.plot.height(), 1.0);
    const int decimals =
        perPixel >= 1 ? 0 : std::min(8, static_cast<int>(std::ceil(-std::log10(perPixel))));
    return QLocale().toString(price, 'f', decimals);
}

QString crosshairTime(const Viewport& view, double x) {
    const std::int64_t day = 24LL * 60 * 60 * 1000;
    std::int64_t ofDay = (view.msAt(x) + view.utcOffsetMs) % day;
    if (ofDay < 0)
        ofDay += day;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ofDay))
        .toString(QStringLiteral("HH:mm:ss"));
}

void paintChart(QPainter& p, const QRectF& rect, const Scene& scene, const ChartStyle& style,
                const ChartOverlay& overlay) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(style.font);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    fillBanded(p, rect, style.background);
    p.restore();

    drawSpans(p, scene, style);
    drawAxes(p, scene, style);
    p.save();
    p.setClipRect(scene.view.plot);
    drawLine(p, scene, style);
    for (std::size_t i = 0; i < scene.markers.size(); ++i)
        drawMarker(p, scene.markers[i], style,
                   overlay.hover.kind == Hit::Kind::Marker && overlay.hover.index == i);
    p.restore();

    const QFontMetricsF metrics(style.font);
    if (!style.compact && !scene.title.isEmpty()) {
        p.setPen(style.text);
        p.drawText(QPointF(rect.left() + Pad, rect.top() + metrics.ascent() + 1), scene.title);
    }
    if (!scene.empty.isEmpty()) {
        p.setPen(style.text);
        p.drawText(scene.view.plot, Qt::AlignCenter, scene.empty);
    }
    if (!scene.notice.isEmpty() && !style.compact)
        drawNotice(p, scene.view.plot, scene.notice, style);
    if (overlay.pointer) {
        drawCrosshair(p, scene, style, *overlay.pointer);
        const QString* details = nullptr;
        if (overlay.hover.kind == Hit::Kind::Marker && overlay.hover.index < scene.markers.size())
            details = &scene.markers[overlay.hover.index].details;
        else if (overlay.hover.kind == Hit::Kind::Span && overlay.hover.index < scene.spans.size())
            details = &scene.spans[overlay.hover.index].details;
        if (details && !style.compact)
            drawDetails(p, rect, *details, *overlay.pointer, style);
    }
    p.restore();
}

} // namespace tw::chart
