#include "ChartScene.h"

#include <algorithm>
#include <cmath>

namespace tw::chart {

double Viewport::xOf(std::int64_t ms) const {
    const double span = static_cast<double>(std::max<std::int64_t>(endMs - startMs, 1));
    return plot.left() + static_cast<double>(ms - startMs) * plot.width() / span;
}

double Viewport::yOf(double price) const {
    const double range = high > low ? high - low : 1.0;
    return plot.bottom() - (price - low) * plot.height() / range;
}

std::int64_t Viewport::msAt(double x) const {
    const double width = plot.width() > 0 ? plot.width() : 1.0;
    return startMs + std::llround((x - plot.left()) * static_cast<double>(endMs - startMs) / width);
}

double Viewport::priceAt(double y) const {
    const double height = plot.height() > 0 ? plot.height() : 1.0;
    return low + (plot.bottom() - y) * (high - low) / height;
}

Hit hitTest(const Scene& scene, double x, double y) {
    // The newest marker is drawn last, on top: it wins.
    for (std::size_t i = scene.markers.size(); i-- > 0;) {
        const Marker& m = scene.markers[i];
        const double reach = std::max(m.radius, 3.0);
        if (std::hypot(x - m.x, y - m.y) <= reach)
            return {Hit::Kind::Marker, i};
    }
    if (!scene.view.plot.contains(x, y))
        return {};
    for (std::size_t i = scene.spans.size(); i-- > 0;) {
        const Span& s = scene.spans[i];
        if (x >= s.left && x <= s.right)
            return {Hit::Kind::Span, i};
    }
    return {};
}

} // namespace tw::chart
