// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include "ColorResolver.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tw {

void TComboBox::showPopup() {
    if (!readOnly_)
        QComboBox::showPopup();
}

TPanel::TPanel(QWidget* parent) : TCaptionLabel({}, parent), color_(clBtnFace) {
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    applyColor();
}

namespace {

// Where the label would draw its own text.
QRect captionArea(const QLabel& label) {
    const int margin = label.margin();
    QRect area = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    // A framed label indents left- or right-aligned text by half an 'x'.
    const int indentBy = label.indent() >= 0      ? label.indent()
                         : label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(u'x') / 2
                                                  : 0;
    const Qt::Alignment alignment = label.alignment();
    if (alignment & Qt::AlignLeft)
        area.setLeft(area.left() + indentBy);
    else if (alignment & Qt::AlignRight)
        area.setRight(area.right() - indentBy);
    return area;
}

void paintCaption(QLabel& label, const QString& caption, Qt::TextElideMode elide) {
    if (caption.isEmpty())
        return;
    QPainter painter(&label);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(label.foregroundRole()));
    const QRect area = captionArea(label);
    const QString shown = elide == Qt::ElideNone
                              ? caption
                              : label.fontMetrics().elidedText(caption, elide, area.width());
    painter.drawText(area, static_cast<int>(label.alignment()), shown);
}

// Repaints what the old and the new caption cover, not the whole label: a
// wide panel whose figures change with every trade would otherwise send all
// its pixels to the display each time.
void updateCaption(QLabel& label, const QString& before, const QString& after) {
    const QRect area = captionArea(label);
    const QFontMetrics metrics = label.fontMetrics();
    const int flags = static_cast<int>(label.alignment());
    QRect changed;
    for (const QString* text : {&before, &after})
        if (!text->isEmpty())
            changed |= metrics.boundingRect(area, flags, *text);
    // Glyphs may reach a little past their advance (bold, overhangs).
    const int slack = metrics.averageCharWidth();
    label.update(changed.adjusted(-slack, -1, slack, 1) & area);
}

} // namespace

void TCaptionLabel::setCaption(const QString& caption) {
    if (caption == caption_)
        return;
    updateCaption(*this, caption_, caption);
    caption_ = caption;
    // Only while an accessibility client listens: the display tick runs this.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TCaptionLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event); // the frame; the label's own text stays empty
    paintCaption(*this, caption_, elideMode_);
}

void TCaptionLabel::setElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    update();
}

void TPanel::setColor(std::uint32_t color) {
    if (color_ == color)
        return;
    color_ = color;
    applyColor();
}

void TPanel::applyColor() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(color_, QPalette()));
    setPalette(pal);
}

void TStatusPane::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TStatusBar::TStatusBar(QWidget* parent) : QFrame(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(2);
}

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        group_->addButton(button, i);
        column->addWidget(button);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            emit clicked();
    });
}

int TRadioGroup::itemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    if (auto* button = group_->button(index))
        button->setChecked(true);
}

} // namespace tw
