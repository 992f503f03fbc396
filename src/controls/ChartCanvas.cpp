// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartCanvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tw::chart {

namespace {

// Keeps the drawn plot in an image and brings it up to a new scene with little drawing. update()
// returns at once when scene and look are the same; otherwise it tests whether the old image can
// be scrolled, asks changedParts() for the strips that differ, scrolls and repaints those, and
// falls back to drawWhole() when a test fails. The stored scene, style, ratio and hover describe
// what the image shows, so they may change only together with the pixels. The painting itself is
// paintPlot()'s, and drawOnto() copies the result out.
constexpr double Same = 1e-6;    // logical pixels: what counts as the same place
constexpr double Margin = 2;     // around a change: outlines and antialiased edges
constexpr double MostOfIt = 0.6; // of the width: past this the whole is drawn
constexpr int BlitRows = 64;     // device rows per copy, below the raster engine's threads

bool near(double a, double b) {
    return std::abs(a - b) < Same;
}

bool sameHit(const Hit& a, const Hit& b) {
    return a.kind == b.kind && (a.kind == Hit::Kind::None || a.index == b.index);
}

bool sameTicks(const std::vector<Tick>& a, const std::vector<Tick>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
               return near(x.position, y.position) && x.label == y.label;
           });
}

// Just x is shifted; the heights are compared as they are, which works because drawsOnFrom() has
// already required the same price axis.
bool sameColumn(const LineColumn& moved, const LineColumn& now, double shift) {
    return near(moved.x - shift, now.x) && near(moved.yLow, now.yLow) &&
           near(moved.yHigh, now.yHigh) && near(moved.yOpen, now.yOpen) &&
           near(moved.yClose, now.yClose) && moved.joined == now.joined;
}

bool sameMarker(const Marker& moved, const Marker& now, double shift) {
    return moved.kind == now.kind && near(moved.x - shift, now.x) && near(moved.y, now.y) &&
           near(moved.radius, now.radius) && moved.market == now.market;
}

// The x range whose drawing a column of the line decides: its bar, the bar
// after it (which reaches to its close) and the joins on both sides.
void addColumnReach(const std::vector<LineColumn>& line, std::size_t i, double offset,
                    std::vector<double>& lefts, std::vector<double>& rights) {
    // At either end of the line the column's own x stands in for the missing neighbour, and the
    // later widening by Margin gives that side its width.
    const double before = i > 0 ? line[i - 1].x : line[i].x;
    const double after = i + 1 < line.size() ? line[i + 1].x : line[i].x;
    lefts.push_back(before - offset);
    rights.push_back(after - offset);
}

} // namespace

ChartCanvas::Drawn ChartCanvas::update(const Scene& scene, std::uint64_t generation,
                                       const ChartStyle& style, double ratio, const Hit& hover) {
    ratio = std::max(ratio, 1.0);
    // A null image matches no generation, so the first call and a call after an empty plot go to
    // drawWhole().
    const bool sameScene = generation == generation_ && !image_.isNull();
    if (sameScene && ratio == ratio_ && style == style_ && sameHit(hover, hover_))
        return Drawn::Nothing;
    const QRectF& plot = scene.view.plot;
    const double columns = plot.width() * ratio;
    if (!sameScene && drawsOnFrom(scene, style, ratio, hover)) {
        const Viewport& was = scene_.view;
        // The move in device columns: 1200 columns over an hour make 3 seconds a column, so a
        // start 6 seconds later gives 2 and can scroll, while 4 seconds give 1.33 and the whole is
        // drawn, as pixels cannot be moved by a fraction.
        const double moved = static_cast<double>(scene.view.startMs - was.startMs) * columns /
                             static_cast<double>(was.endMs - was.startMs);
        const int shift = static_cast<int>(std::lround(moved));
        if (std::abs(moved - shift) < Same && shift >= 0 && shift < columns * MostOfIt) {
            const std::vector<Interval> parts = changedParts(scene, style, shift / ratio);
            double width = 0;
            for (const Interval& part : parts)
                width += part.right - part.left;
            if (width < plot.width() * MostOfIt) {
                // The strips are in the new scene's coordinates, so the pixels must move first;
                // scene_ is replaced last because changedParts() compares against it. Style, ratio
                // and hover were found equal and stay as stored.
                scroll(shift);
                drawParts(scene, style, hover, parts);
                redrawn_ = static_cast<int>(std::lround(width * ratio));
                scene_ = scene;
                generation_ = generation;
                return Drawn::Part;
            }
        }
    }
    drawWhole(scene, style, ratio, hover);
    generation_ = generation;
    return Drawn::Whole;
}

// Tests what would alter the picture across its width: price ticks are level lines and the empty
// text is centred in the plot, so a few strips could not bring either up to date. Low and high
// must be exactly equal, since a new price axis moves the heights.
bool ChartCanvas::drawsOnFrom(const Scene& scene, const ChartStyle& style, double ratio,
                              const Hit& hover) const {
    const Viewport& was = scene_.view;
    const Viewport& now = scene.view;
    return !image_.isNull() && ratio == ratio_ && style == style_ && sameHit(hover, hover_) &&
           was.plot == now.plot && was.low == now.low && was.high == now.high &&
           was.endMs - was.startMs == now.endMs - now.startMs && scene.empty == scene_.empty &&
           sameTicks(scene.priceTicks, scene_.priceTicks);
}

// Old positions have the shift, in logical pixels, taken off, so the strips come out in the new
// scene's coordinates. lefts and rights are filled in pairs.
std::vector<ChartCanvas::Interval>
ChartCanvas::changedParts(const Scene& scene, const ChartStyle& style, double shift) const {
    const QRectF& plot = scene.view.plot;
    std::vector<double> lefts;
    std::vector<double> rights;
    const auto add = [&](double left, double right) {
        lefts.push_back(left);
        rights.push_back(right);
    };
    if (shift > 0)
        add(plot.right() - shift, plot.right()); // what scrolled in

    // The line: both sides are in x order; a column that differs, came or went
    // redraws its neighbourhood.
    const auto& was = scene_.line;
    const auto& now = scene.line;
    std::size_t i = 0;
    std::size_t j = 0;
    // Both lists are merged by x. A column that kept its place but changed its height is added
    // from both sides: at equal x the new one goes first, then the old one falls behind the next
    // new x.
    while (i < was.size() || j < now.size()) {
        if (i < was.size() && j < now.size() && sameColumn(was[i], now[j], shift)) {
            ++i;
            ++j;
        } else if (j == now.size() || (i < was.size() && was[i].x - shift < now[j].x)) {
            addColumnReach(was, i++, shift, lefts, rights);
        } else {
            addColumnReach(now, j++, 0, lefts, rights);
        }
    }

    // Markers: each kind comes in time order, so each is looked up among
    // the moved markers near its place.
    const auto& wasMarks = scene_.markers;
    const auto& nowMarks = scene.markers;
    std::vector<std::size_t> byPlace(wasMarks.size());
    for (std::size_t k = 0; k < byPlace.size(); ++k)
        byPlace[k] = k;
    std::sort(byPlace.begin(), byPlace.end(),
              [&](std::size_t a, std::size_t b) { return wasMarks[a].x < wasMarks[b].x; });
    std::vector<bool> matched(wasMarks.size(), false);
    const auto addMarker = [&](const Marker& m, double offset) {
        const double reach = markerReach(m);
        add(m.x - offset - reach, m.x - offset + reach);
    };
    for (const Marker& m : nowMarks) {
        auto k =
            std::lower_bound(byPlace.begin(), byPlace.end(), m.x - Same,
                             [&](std::size_t w, double x) { return wasMarks[w].x - shift < x; });
        // matched lets an old marker stand for one new marker, so of two equal new markers with
        // one old twin the second is drawn.
        for (; k != byPlace.end() && wasMarks[*k].x - shift <= m.x + Same; ++k) {
            if (!matched[*k] && sameMarker(wasMarks[*k], m, shift))
                break;
        }
        if (k != byPlace.end() && wasMarks[*k].x - shift <= m.x + Same)
            matched[*k] = true;
        else
            addMarker(m, 0);
    }
    for (std::size_t k = 0; k < wasMarks.size(); ++k) {
        if (!matched[k])
            addMarker(wasMarks[k], shift);
    }

    // Spans, by the window they show: a grown or cut edge redraws that edge.
    for (const Span& s : scene_.spans) {
        const auto match = std::find_if(scene.spans.begin(), scene.spans.end(),
                                        [&s](const Span& n) { return n.id == s.id; });
        const double left = s.left - shift;
        const double right = s.right - shift;
        if (match == scene.spans.end() || match->neutral != s.neutral ||
            match->colour != s.colour || match->highlighted != s.highlighted) {
            add(left, right);
            continue;
        }
        // An edge that moved from 300 to 305 adds just that stretch; Margin then takes in the
        // highlight outline at the old edge.
        if (!near(left, match->left))
            add(std::min(left, match->left), std::max(left, match->left));
        if (!near(right, match->right))
            add(std::min(right, match->right), std::max(right, match->right));
    }
    for (const Span& s : scene.spans) {
        const bool known = std::any_of(scene_.spans.begin(), scene_.spans.end(),
                                       [&s](const Span& w) { return w.id == s.id; });
        if (!known)
            add(s.left, s.right);
    }

    // Words and time ticks: each that differs, came or went.
    const auto wasWords = placeWords(scene_, style);
    const auto nowWords = placeWords(scene, style);
    for (const WordPlacement& w : wasWords) {
        const bool kept = std::any_of(nowWords.begin(), nowWords.end(), [&](const auto& n) {
            return near(w.x - shift, n.x) && near(w.width, n.width) &&
                   scene_.spans[w.span].word == scene.spans[n.span].word;
        });
        if (!kept)
            add(w.x - shift, w.x - shift + w.width);
    }
    for (const WordPlacement& n : nowWords) {
        const bool kept = std::any_of(wasWords.begin(), wasWords.end(), [&](const auto& w) {
            return near(w.x - shift, n.x) && near(w.width, n.width) &&
                   scene_.spans[w.span].word == scene.spans[n.span].word;
        });
        if (!kept)
            add(n.x, n.x + n.width);
    }
    // Labels are not compared, as paintFrame() draws them outside the image. An interval of no
    // width becomes a strip of twice Margin below, enough for the line.
    for (const Tick& t : scene_.timeTicks) {
        const bool kept =
            std::any_of(scene.timeTicks.begin(), scene.timeTicks.end(),
                        [&](const Tick& n) { return near(t.position - shift, n.position); });
        if (!kept)
            add(t.position - shift, t.position - shift);
    }
    for (const Tick& n : scene.timeTicks) {
        const bool kept =
            std::any_of(scene_.timeTicks.begin(), scene_.timeTicks.end(),
                        [&](const Tick& t) { return near(t.position - shift, n.position); });
        if (!kept)
            add(n.position, n.position);
    }

    // Widened, clipped to the plot, on whole device pixels, joined where they meet.
    std::vector<Interval> parts;
    for (std::size_t k = 0; k < lefts.size(); ++k) {
        const double left = std::max(plot.left(), lefts[k] - Margin);
        const double right = std::min(plot.right(), rights[k] + Margin);
        if (right > left)
            parts.push_back({left, right});
    }
    std::sort(parts.begin(), parts.end(),
              [](const Interval& a, const Interval& b) { return a.left < b.left; });
    std::vector<Interval> joined;
    const double ratio = ratio_;
    for (Interval part : parts) {
        // At ratio 1.5 a part from 10.4 to 20.1 grows to the device edges 15 and 31, which is 10
        // to 20.67. As the parts are sorted by left edge, comparing with the last joined one is
        // enough, and update() then counts no column twice.
        part.left = std::max(plot.left(), std::floor(part.left * ratio) / ratio);
        part.right = std::min(plot.right(), std::ceil(part.right * ratio) / ratio);
        if (!joined.empty() && part.left <= joined.back().right)
            joined.back().right = std::max(joined.back().right, part.right);
        else
            joined.push_back(part);
    }
    return joined;
}

void ChartCanvas::drawWhole(const Scene& scene, const ChartStyle& style, double ratio,
                            const Hit& hover) {
    const QRectF& plot = scene.view.plot;
    // The image starts and ends on device pixels around the plot.
    const QRect device(QPoint(static_cast<int>(std::floor(plot.left() * ratio)),
                              static_cast<int>(std::floor(plot.top() * ratio))),
                       QPoint(static_cast<int>(std::ceil(plot.right() * ratio)) - 1,
                              static_cast<int>(std::ceil(plot.bottom() * ratio)) - 1));
    // QRect's second corner is inclusive, hence the -1 above: device columns 9 to 200 make a width
    // of 192. An empty plot gives an empty size, which drops the image below.
    const QSize size = plot.isEmpty() ? QSize() : device.size();
    area_ = QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio);
    scene_ = scene;
    style_ = style;
    ratio_ = ratio;
    hover_ = hover;
    redrawn_ = size.width();
    if (size.isEmpty()) {
        image_ = QImage();
        return;
    }
    if (image_.size() != size || image_.devicePixelRatio() != ratio) {
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
    }
    // paintPlot() clips to the plot, so this fill is what covers the fringe out to whole device
    // pixels.
    image_.fill(style.background);
    QPainter p(&image_);
    // The painters work in the scene's coordinates; this puts the image's corner at its place
    // there.
    p.translate(-area_.topLeft());
    paintPlot(p, scene, style, hover, plot);
}

void ChartCanvas::drawParts(const Scene& scene, const ChartStyle& style, const Hit& hover,
                            const std::vector<Interval>& parts) {
    if (parts.empty())
        return;
    const QRectF& plot = scene.view.plot;
    QPainter p(&image_);
    p.translate(-area_.topLeft());
    for (const Interval& part : parts)
        paintPlot(p, scene, style, hover,
                  QRectF(part.left, plot.top(), part.right - part.left, plot.height()));
}

void ChartCanvas::scroll(int deviceColumns) {
    if (deviceColumns <= 0)
        return;
    const int width = image_.width();
    const int kept = std::max(0, width - deviceColumns);
    for (int y = 0; y < image_.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        // The ranges overlap, so memmove is needed. The columns freed on the right keep old pixels
        // until drawParts() paints them; changedParts() lists that strip whenever the shift is
        // above zero.
        std::memmove(row, row + (width - kept), static_cast<std::size_t>(kept) * sizeof(QRgb));
    }
}

void ChartCanvas::drawOnto(QPainter& painter) const {
    if (image_.isNull())
        return;
    painter.save();
    // Source mode replaces what is underneath instead of blending with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int top = 0; top < image_.height(); top += BlitRows) {
        const int rows = std::min(BlitRows, image_.height() - top);
        painter.drawImage(
            QRectF(area_.left(), area_.top() + top / ratio_, area_.width(), rows / ratio_), image_,
            QRect(0, top, image_.width(), rows));
    }
    painter.restore();
}

} // namespace tw::chart
