// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plot of the price chart kept as an image between drawings. When the
// next scene only moved on in time by whole device pixels and kept its price
// axis, its look and what the pointer is over, the image is scrolled and
// only what changed is drawn again; anything else draws the whole plot.

#include "ChartPainter.h"
#include "ChartScene.h"

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <vector>

class QPainter;

namespace tw::chart {

class ChartCanvas {
public:
    enum class Drawn : std::uint8_t { Nothing, Whole, Part };

    // Brings the image up to `scene`. `generation` names the scene: the
    // same generation and look draw nothing.
    Drawn update(const Scene& scene, std::uint64_t generation, const ChartStyle& style,
                 double ratio, const Hit& hover);
    // The image, at the device pixel ratio, covering the scene's plot, and its place.
    const QImage& image() const { return image_; }
    QRectF area() const { return area_; }
    // Device columns drawn at the last update (the whole width for Whole).
    int redrawnColumns() const { return redrawn_; }
    // Copies the image to the plot's place.
    void drawOnto(QPainter& painter) const;

private:
    struct Interval {
        double left;
        double right;
    };
    bool drawsOnFrom(const Scene& scene, const ChartStyle& style, double ratio,
                     const Hit& hover) const;
    std::vector<Interval> changedParts(const Scene& scene, const ChartStyle& style,
                                       double shift) const;
    void drawWhole(const Scene& scene, const ChartStyle& style, double ratio, const Hit& hover);
    void drawParts(const Scene& scene, const ChartStyle& style, const Hit& hover,
                   const std::vector<Interval>& parts);
    void scroll(int deviceColumns);

    QImage image_;
    QRectF area_; // the image's place: the plot, out to whole device pixels
    Scene scene_;
    std::uint64_t generation_ = 0;
    ChartStyle style_;
    double ratio_ = 0;
    Hit hover_;
    int redrawn_ = 0;
};

} // namespace tw::chart
