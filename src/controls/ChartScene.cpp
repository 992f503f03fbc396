// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartScene.h"

#include "Counted.h"

#include <algorithm>
#include <cmath>

namespace tw::chart {

double Viewport::xOf(std::int64_t ms) const {
    // A span of at least 1 ms keeps the division defined when the range is empty. Times outside
    // the range are not clamped: with 0 to 1000 ms on a plot 500 wide starting at x 10, 500 ms
    // maps to 260 and 1100 ms to 560.
    const double span = static_cast<double>(std::max<std::int64_t>(endMs - startMs, 1));
    return plot.left() + static_cast<double>(ms - startMs) * plot.width() / span;
}

double Viewport::yOf(double price) const {
    // A flat price range counts as 1.0 high, which puts its one price on the plot's bottom edge
    // instead of dividing by zero.
    const double range = high > low ? high - low : 1.0;
    return plot.bottom() - (price - low) * plot.height() / range;
}

std::int64_t Viewport::msAt(double x) const {
    const double width = plot.width() > 0 ? plot.width() : 1.0;
    // Rounds to the nearest millisecond, so xOf and back can differ slightly from the x put in.
    return startMs + std::llround((x - plot.left()) * static_cast<double>(endMs - startMs) / width);
}

double Viewport::priceAt(double y) const {
    const double height = plot.height() > 0 ? plot.height() : 1.0;
    // With low equal to high, every y gives low.
    return low + (plot.bottom() - y) * (high - low) / height;
}

namespace {

constexpr double MinReach = 3.0; // pixels: the smallest marker can still be pointed at

// The circumradius of the equilateral triangle whose area is that of a
// circle of radius r: pi r^2 = (3 sqrt(3) / 4) R^2.
constexpr double TriangleScale = 1.5551203015686;

// The sign tells which side of the line from a to b the point p is on; zero means on the line.
double cross(QPointF a, QPointF b, QPointF p) {
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

} // namespace

std::array<QPointF, 3> liquidationTriangle(const Marker& m) {
    const double r = m.radius * TriangleScale;
    const double half = r * 0.8660254037844386; // sin 60 degrees
    // y grows downwards: a long's triangle has its apex below.
    const double down = m.kind == MarkerKind::LongLiquidated ? 1.0 : -1.0;
    // The apex is a full circumradius from the centre and the base half of one on the other side,
    // which keeps the centroid on the marker's point. Radius 10 gives r of about 15.55: apex 15.55
    // away, base 7.78 away and 26.9 wide.
    return {QPointF(m.x, m.y + down * r), QPointF(m.x + half, m.y - down * r / 2),
            QPointF(m.x - half, m.y - down * r / 2)};
}

bool markerContains(const Marker& m, double x, double y) {
    if (std::hypot(x - m.x, y - m.y) <=
        (isLiquidation(m.kind) ? MinReach : std::max(m.radius, MinReach)))
        return true;
    if (!isLiquidation(m.kind))
        return false;
    const auto [a, b, c] = liquidationTriangle(m);
    const QPointF p(x, y);
    // Turning the triangle over reverses the order of its corners, so inside may mean all three
    // signs positive or all negative. Zero fits both, which makes the edges part of the marker.
    const double ab = cross(a, b, p), bc = cross(b, c, p), ca = cross(c, a, p);
    return (ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0);
}

QString describeScene(const Scene& scene) {
    if (!scene.empty.isEmpty() || scene.priceTicks.empty())
        return scene.title.isEmpty() ? QStringLiteral("No prices yet")
                                     : scene.title + QStringLiteral(": no prices yet");
    // The early return above also guards front() and back() on the price ticks below.
    const auto liquidations = std::count_if(scene.markers.begin(), scene.markers.end(),
                                            [](const Marker& m) { return isLiquidation(m.kind); });
    const auto whales = static_cast<qsizetype>(scene.markers.size()) - liquidations;
    QString text = scene.title + QStringLiteral(": ");
    if (!scene.lastPrice.isEmpty())
        text += QStringLiteral("price %1 on %2, ").arg(scene.lastPrice, scene.market);
    text += QStringLiteral("prices from %1 to %2, %3, ")
                .arg(scene.priceTicks.front().label, scene.priceTicks.back().label,
                     counted(whales, u"whale order", u"whale orders"));
    if (liquidations > 0)
        text += counted(liquidations, u"liquidation", u"liquidations") + QStringLiteral(", ");
    text += counted(static_cast<long long>(scene.spans.size()), u"whale window", u"whale windows");
    if (!scene.notice.isEmpty())
        text += QStringLiteral(". ") + scene.notice;
    return text;
}

Hit hitTest(const Scene& scene, double x, double y) {
    // The newest marker is drawn last, on top: it wins.
    for (std::size_t i = scene.markers.size(); i-- > 0;)
        if (markerContains(scene.markers[i], x, y))
            return {Hit::Kind::Marker, i};
    // Checked only after the markers, so a marker reaching over the plot's edge can still be
    // pointed at there.
    if (!scene.view.plot.contains(x, y))
        return {};
    for (std::size_t i = scene.spans.size(); i-- > 0;) {
        const Span& s = scene.spans[i];
        // Both edges count. Where spans 10 to 20 and 20 to 30 meet, x 20 goes to the later one, as
        // the search runs backwards.
        if (x >= s.left && x <= s.right)
            return {Hit::Kind::Span, i};
    }
    return {};
}

} // namespace tw::chart
