// SPDX-License-Identifier: GPL-3.0-or-later
#include "VCDProgress.h"

#include "ColorResolver.h"
#include "FitText.h"
#include "GaugeMath.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtDebug>
#include <QtMath>
#include <algorithm>
#include <cstdlib>
#include <exception>

using namespace tw::gauge;

namespace {

// An image the gauge's size in device pixels, painted in the gauge's own
// (logical) coordinates, so its captions stay sharp on a scaled screen.
QImage imageFor(QSize size, qreal ratio) {
    QImage image(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

TVCDProgress::TVCDProgress(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted from the composed image, so Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 16);
    ProgresBitmap = imageFor(size(), devicePixelRatio());
}

TVCDProgress::~TVCDProgress() {
    // The image goes first, as the fonts' owner releases them afterwards.
    ProgresBitmap = QImage();
}

void TVCDProgress::setProgressType(TProgressType value) {
    FProgressType = value;
    Invalidate();
    announceValue();
}
void TVCDProgress::setFontLeft(const QFont& font) {
    FFontLeft = font;
    Invalidate();
}
void TVCDProgress::setFontRight(const QFont& font) {
    FFontRight = font;
    Invalidate();
}
void TVCDProgress::setCaptionLeft(const QString& caption) {
    const bool changed = caption != FLeftCaption;
    FLeftCaption = caption;
    Invalidate();
    if (changed)
        announceName();
}
void TVCDProgress::setCaptionRight(const QString& caption) {
    const bool changed = caption != FRightCaption;
    FRightCaption = caption;
    Invalidate();
    if (changed && FProgressType == TProgressType::ptText)
        announceValue();
}
void TVCDProgress::setProgressMax(std::int64_t value) {
    FMax = value;
    Invalidate();
    announceValue();
}
void TVCDProgress::setProgressPosition(std::int64_t value) {
    // The stream moves the position by one per trade. A new percentage
    // repaints the gauge; otherwise only the columns the bar's edge crossed
    // change, and most steps cross none.
    const bool newPercent = FProgressType == TProgressType::ptPercent &&
                            percentOf(value, FMax) != percentOf(FPosition, FMax);
    const int w = width();
    const int before = std::clamp(barWidth(w, FPosition, FMax), 0, std::max(w, 0));
    const int after = std::clamp(barWidth(w, value, FMax), 0, std::max(w, 0));
    FPosition = value;
    if (newPercent) {
        Invalidate();
        announceValue(); // what a sighted user sees change
    } else if (before != after)
        update(QRect(std::min(before, after), 0, std::abs(after - before), height()));
}
void TVCDProgress::setColorBackground(tw::TColor color) {
    FBGColor = color;
    Invalidate();
}
void TVCDProgress::setColorProgress(tw::TColor color) {
    FProgressColor = color;
    Invalidate();
}
void TVCDProgress::setColorFaded(tw::TColor color) {
    FColorFaded = color;
    Invalidate();
}

tw::TColor TVCDProgress::ColorToRGB(tw::TColor color) const {
    return tw::resolveColor(color, palette());
}

void TVCDProgress::ComposeBitmap() {
    Compose(QRect());
}

void TVCDProgress::Compose(const QRect& area) {
    const qreal ratio = devicePixelRatio();
    const bool resized = ProgresBitmap.deviceIndependentSize() != QSizeF(size()) ||
                         ProgresBitmap.devicePixelRatio() != ratio;
    if (resized)
        ProgresBitmap = imageFor(size(), ratio);
    if (ProgresBitmap.isNull())
        return;
    QPainter canvas(&ProgresBitmap);
    // Outside the area the image already shows the current state.
    const QRect whole = rect();
    Limit = resized || area.isEmpty() ? whole : area & whole;
    canvas.setClipRect(Limit);
    DrawGradient(canvas);
    DrawFrame(canvas);
    if (!isBlankCaption(FLeftCaption))
        DrawLeftCaption(canvas);
    DrawRightCaption(canvas);
}

namespace {

// One colour's shading over a whole gauge: band i covers the rows from
// MulDiv(h, i, 63) to MulDiv(h, i + 1, 63) in the colour i/63 of the way from
// faded to full.
void shadeBands(QImage& image, tw::TColor faded, tw::TColor full) {
    QPainter canvas(&image);
    const QSize logical = image.deviceIndependentSize().toSize();
    const int w = logical.width();
    const int h = logical.height();
    for (int i = 0; i < GradientSteps; ++i) {
        const int top = MulDiv(h, i, 63);
        const int bottom = std::min(MulDiv(h, i + 1, 63), h);
        if (bottom > top && w > 0)
            canvas.fillRect(QRect(0, top, w, bottom - top),
                            tw::toQColor(BlendColor(faded, full, i)));
    }
}

} // namespace

void TVCDProgress::DrawGradient(QPainter& canvas) {
    const int w = width();
    const int h = height();
    const int bar = std::min(barWidth(w, FPosition, FMax), w);
    const tw::TColor faded = ColorToRGB(FColorFaded);
    const tw::TColor background = ColorToRGB(FBGColor);
    const tw::TColor progress = ColorToRGB(FProgressColor);
    // The two shadings change with the size and the colours, not with the
    // position: they are shaded once and the bar is cut from its own.
    const qreal ratio = ProgresBitmap.devicePixelRatio();
    if (Shading.size != size() || Shading.ratio != ratio || Shading.faded != faded ||
        Shading.background != background || Shading.progress != progress) {
        Shading = {size(),
                   ratio,
                   faded,
                   background,
                   progress,
                   imageFor(size(), ratio),
                   imageFor(size(), ratio)};
        shadeBands(Shading.backgroundImage, faded, background);
        shadeBands(Shading.progressImage, faded, progress);
    }
    canvas.drawImage(0, 0, Shading.backgroundImage);
    if (bar > 0) // the source rectangle counts device pixels
        canvas.drawImage(QRectF(0, 0, bar, h), Shading.progressImage,
                         QRectF(0, 0, bar * ratio, h * ratio));
}

void TVCDProgress::DrawFrame(QPainter& canvas) {
    const int w = width();
    const int h = height();
    const QColor black(Qt::black);
    canvas.fillRect(QRect(0, 0, w, 1), black);
    canvas.fillRect(QRect(0, 0, 1, h), black);
    canvas.fillRect(QRect(0, h - 1, w, 1), black);
    canvas.fillRect(QRect(w - 1, 0, 1, h), black);
}

void TVCDProgress::DrawCaption(QPainter& canvas, const QFont& font, int x, const QString& text,
                               int advance) {
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(font, &ProgresBitmap);
    // Shaping a caption costs more than the few columns a step repaints; a
    // caption outside the area keeps its pixels. Glyphs may overhang their
    // advance a little on either side.
    const int overhang = metrics.averageCharWidth();
    if (x - overhang >= Limit.right() + 1 || x + advance + overhang <= Limit.left())
        return;
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawText(QPoint(x, captionTop(height(), metrics.height()) + metrics.ascent()), text);
}

void TVCDProgress::DrawLeftCaption(QPainter& canvas) {
    const QString reserved =
        FProgressType == TProgressType::ptText ? FRightCaption : QStringLiteral("100%");
    // Fitting measures the caption over and over; it is redone only when
    // something it depends on has changed.
    if (FittedLeft.width != width() || FittedLeft.caption != FLeftCaption ||
        FittedLeft.reserved != reserved || FittedLeft.font != FFontLeft) {
        const QFontMetrics metrics(FFontLeft, &ProgresBitmap);
        const int room = width() - metrics.horizontalAdvance(reserved);
        const QString fitted = FitText(FLeftCaption, room, [&metrics](const QString& text) {
            return metrics.horizontalAdvance(text);
        });
        FittedLeft = {width(),   FLeftCaption, reserved,
                      FFontLeft, fitted,       metrics.horizontalAdvance(fitted)};
    }
    DrawCaption(canvas, FFontLeft, LeftCaptionLeft, FittedLeft.text, FittedLeft.advance);
}

void TVCDProgress::DrawRightCaption(QPainter& canvas) {
    const std::int64_t percent = percentOf(FPosition, FMax);
    if (OnProgress)
        OnProgress(this, progressByte(percent), FPosition, FMax);
    if (OnComplete && FPosition == FMax)
        OnComplete(this, FPosition, FMax);
    // Handlers may have changed the mode or the text; the percentage stays.
    const QString text = FProgressType == TProgressType::ptText
                             ? FRightCaption
                             : QString::number(percent) + QLatin1Char('%');
    if (MeasuredRight.text != text || MeasuredRight.font != FFontRight)
        MeasuredRight = {text, FFontRight,
                         QFontMetrics(FFontRight, &ProgresBitmap).horizontalAdvance(text)};
    DrawCaption(canvas, FFontRight, rightCaptionLeft(width(), MeasuredRight.advance), text,
                MeasuredRight.advance);
}

void TVCDProgress::paintEvent(QPaintEvent* event) {
    // An event handler's exception cannot cross Qt's event dispatch: the
    // paint is dropped and the control shows its previous state.
    try {
        Compose(event->rect());
    } catch (const std::exception& e) {
        qWarning("TVCDProgress: paint abandoned: %s", e.what());
        return;
    } catch (...) {
        qWarning("TVCDProgress: paint abandoned");
        return;
    }
    // The whole image is composed, but only what changed goes to the screen.
    const QRect changed = event->rect();
    const qreal ratio = ProgresBitmap.devicePixelRatio();
    QPainter(this).drawImage(
        changed, ProgresBitmap,
        QRectF(QPointF(changed.topLeft()) * ratio, QSizeF(changed.size()) * ratio));
}

void TVCDProgress::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TVCDProgress::Invalidate() {
    update();
}

QString TVCDProgress::shownRightCaption() const {
    return FProgressType == TProgressType::ptText
               ? FRightCaption
               : QString::number(percentOf(FPosition, FMax)) + QLatin1Char('%');
}

// Building an event costs little, but the trade path moves the gauge: only
// while an accessibility client listens.
void TVCDProgress::announceName() {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void TVCDProgress::announceValue() {
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, QVariant::fromValue<qint64>(FPosition));
    QAccessible::updateAccessibility(&event);
}
