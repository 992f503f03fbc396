// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChartCanvas.h"
#include "ChartPainter.h"
#include "ChartScene.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tw {

// The price chart widget: asks its scene source for a scene when it is
// drawn after a change, keeps the plot as an image that only changed parts
// are drawn into, paints the frame around it and follows the pointer with a
// cross-hair and the details of what is under it. A hidden chart builds
// nothing.
class PriceChart final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool compact READ compact WRITE setCompact)
public:
    using SceneSource = std::function<chart::Scene(const QRectF& plot, double devicePixelRatio)>;

    explicit PriceChart(QWidget* parent = nullptr);

    void setSceneSource(SceneSource source);
    bool compact() const { return compact_; }
    void setCompact(bool compact);
    // The data changed: the scene is built again at the next paint.
    void invalidate();

    // The scene of the last paint, and what the pointer is over.
    const chart::Scene& scene() const { return scene_; }
    // How the kept plot was brought up to date at the last paint.
    chart::ChartCanvas::Drawn lastDrawn() const { return lastDrawn_; }
    chart::Hit hover() const { return overlay_.hover; }
    chart::ChartStyle style() const;

    // The description follows the price at most this often.
    static constexpr int DescribeEveryMs = 1000;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void describe();

    SceneSource source_;
    chart::Scene scene_;
    std::uint64_t generation_ = 0; // counts the scenes built
    chart::ChartCanvas canvas_;
    chart::ChartCanvas::Drawn lastDrawn_ = chart::ChartCanvas::Drawn::Nothing;
    chart::ChartOverlay overlay_;
    bool stale_ = true;
    bool compact_ = false;
    QElapsedTimer described_;
    QTimer describeLater_;
};

} // namespace tw
