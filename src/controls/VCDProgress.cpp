#include "VCDProgress.h"

#include "ColorResolver.h"
#include "FitText.h"
#include "GaugeMath.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtDebug>
#include <algorithm>
#include <cstdlib>
#include <exception>

using namespace tw::gauge;

TVCDProgress::TVCDProgress(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted from the composed image, so Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 16);
    ProgresBitmap = QImage(size(), QImage::Format_RGB32);
}

TVCDProgress::~TVCDProgress() {
    // The image goes first, as the fonts' owner releases them afterwards.
    ProgresBitmap = QImage();
}

void TVCDProgress::setProgressType(TProgressType value) {
    FProgressType = value;
    Invalidate();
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
    FLeftCaption = caption;
    Invalidate();
}
void TVCDProgress::setCaptionRight(const QString& caption) {
    FRightCaption = caption;
    Invalidate();
}
void TVCDProgress::setProgressMax(std::int64_t value) {
    FMax = value;
    Invalidate();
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
    if (newPercent)
        Invalidate();
    else if (before != after)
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
    const bool resized = ProgresBitmap.size() != size();
    if (resized)
        ProgresBitmap = QImage(size(), QImage::Format_RGB32);
    if (ProgresBitmap.isNull())
        return;
    QPainter canvas(&ProgresBitmap);
    // Outside the area the image already shows the current state.
    Limit = resized || area.isEmpty() ? ProgresBitmap.rect() : area & ProgresBitmap.rect();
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
    const int w = image.width();
    const int h = image.height();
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
    if (Shading.size != size() || Shading.faded != faded || Shading.background != background ||
        Shading.progress != progress) {
        Shading = {size(),
                   faded,
                   background,
                   progress,
                   QImage(size(), QImage::Format_RGB32),
                   QImage(size(), QImage::Format_RGB32)};
        shadeBands(Shading.backgroundImage, faded, background);
        shadeBands(Shading.progressImage, faded, progress);
    }
    canvas.drawImage(0, 0, Shading.backgroundImage);
    if (bar > 0)
        canvas.drawImage(QPoint(0, 0), Shading.progressImage, QRect(0, 0, bar, h));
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
    QPainter(this).drawImage(changed, ProgresBitmap, changed);
}

void TVCDProgress::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TVCDProgress::Invalidate() {
    update();
}
