#include "VCDProgress.h"

#include <QMouseEvent>
#include <QPainter>

TVCDProgress::TVCDProgress(QWidget* parent) : QWidget(parent) {}

TVCDProgress::~TVCDProgress() = default;

void TVCDProgress::setProgressType(TProgressType value) {
    FProgressType = value;
    update();
}
void TVCDProgress::setFontLeft(const QFont& font) {
    FFontLeft = font;
    update();
}
void TVCDProgress::setFontRight(const QFont& font) {
    FFontRight = font;
    update();
}
void TVCDProgress::setCaptionLeft(const QString& caption) {
    FLeftCaption = caption;
    update();
}
void TVCDProgress::setCaptionRight(const QString& caption) {
    FRightCaption = caption;
    update();
}
void TVCDProgress::setProgressMax(std::int64_t value) {
    FMax = value;
    update();
}
void TVCDProgress::setProgressPosition(std::int64_t value) {
    FPosition = value;
    update();
}
void TVCDProgress::setColorBackground(tw::TColor color) {
    FBGColor = color;
    update();
}
void TVCDProgress::setColorProgress(tw::TColor color) {
    FProgressColor = color;
    update();
}
void TVCDProgress::setColorFaded(tw::TColor color) {
    FColorFaded = color;
    update();
}

void TVCDProgress::paintEvent(QPaintEvent*) {
    ProgresBitmap = QImage(size(), QImage::Format_RGB32);
    ProgresBitmap.fill(Qt::gray);
    QPainter(this).drawImage(0, 0, ProgresBitmap);
}

void TVCDProgress::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
