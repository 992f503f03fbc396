// SPDX-License-Identifier: GPL-3.0-or-later
#include "PriceChart.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tw {

// Draws a price chart from a scene that a callback supplies, and builds it lazily: a new source,
// size, compactness, palette or font only marks the scene stale, and the next paint calls
// rebuild(). The paint then brings the kept canvas up to date and puts the frame and the pointer
// overlay over it. Pointer moves change only overlay_, so they repaint without building a scene.
// describe() hands the scene's text to assistive technology, at once or later through
// describeLater_.
PriceChart::PriceChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Price chart"));
    setAccessibleDescription(chart::describeScene(scene_));
    describeLater_.setSingleShot(true);
    connect(&describeLater_, &QTimer::timeout, this, &PriceChart::describe);
}

void PriceChart::setSceneSource(SceneSource source) {
    source_ = std::move(source);
    invalidate();
}

void PriceChart::setCompact(bool compact) {
    if (compact == compact_)
        return;
    compact_ = compact;
    invalidate();
}

void PriceChart::invalidate() {
    stale_ = true;
    // A hidden chart asks for no paint; stale_ stays set, so the first paint once it is shown
    // rebuilds.
    if (isVisible())
        update();
}

chart::ChartStyle PriceChart::style() const {
    chart::ChartStyle s = chart::ChartStyle::fromPalette(palette(), font());
    s.compact = compact_;
    return s;
}

QSize PriceChart::sizeHint() const {
    return compact_ ? QSize(240, 40) : QSize(640, 220);
}

QSize PriceChart::minimumSizeHint() const {
    return compact_ ? QSize(60, 16) : QSize(240, 120);
}

void PriceChart::rebuild() {
    // Cleared before the source runs, so an invalidate() made during that call still counts for
    // the next paint.
    stale_ = false;
    ++generation_;
    const QRectF plot = chart::plotArea(QRectF(rect()), style());
    scene_ = source_ ? source_(plot, devicePixelRatioF()) : chart::Scene{};
    if (!source_)
        scene_.view.plot = plot;
    // The new scene may have shifted under a resting pointer, so its hit is looked up again.
    if (overlay_.pointer)
        overlay_.hover = chart::hitTest(scene_, overlay_.pointer->x(), overlay_.pointer->y());
    describe();
}

void PriceChart::describe() {
    // The price changes with every trade; assistive technology hears of it
    // at a pace, the latest text last.
    const QString text = chart::describeScene(scene_);
    // A text that has swung back to the announced one cancels the pending announcement.
    if (text == accessibleDescription()) {
        describeLater_.stop();
        return;
    }
    // If the last text was set 400 ms ago, the timer starts for the remaining 600 ms. It carries
    // no text: describe() reads scene_ afresh when it fires.
    if (described_.isValid() && described_.elapsed() < DescribeEveryMs) {
        if (!describeLater_.isActive())
            describeLater_.start(int(DescribeEveryMs - described_.elapsed()));
        return;
    }
    described_.start();
    setAccessibleDescription(text);
}

void PriceChart::paintEvent(QPaintEvent*) {
    if (stale_)
        rebuild();
    const chart::ChartStyle look = style();
    lastDrawn_ = canvas_.update(scene_, generation_, look, devicePixelRatioF(), overlay_.hover);
    QPainter painter(this);
    canvas_.drawOnto(painter);
    chart::paintFrame(painter, QRectF(rect()), scene_, look);
    chart::paintOverlay(painter, QRectF(rect()), scene_, look, overlay_);
}

void PriceChart::mouseMoveEvent(QMouseEvent* event) {
    overlay_.pointer = event->position();
    overlay_.hover = chart::hitTest(scene_, event->position().x(), event->position().y());
    update();
}

void PriceChart::leaveEvent(QEvent* event) {
    overlay_ = {};
    update();
    QWidget::leaveEvent(event);
}

void PriceChart::resizeEvent(QResizeEvent* event) {
    // No update() is needed, as Qt repaints a visible widget after a resize.
    stale_ = true;
    QWidget::resizeEvent(event);
}

void PriceChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

} // namespace tw
