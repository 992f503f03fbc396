/*
 * Implements the custom widgets' painting, click detection and state changes. The panel and the
 * status pane keep their caption in a field of their own, and both hand it to one shared helper
 * from paintEvent, so a new caption costs a repaint and no layout pass. Their setters return early
 * when nothing changed. The radio group leans on QButtonGroup, whose button ids double as item
 * indexes.
 */
#include "Controls.h"

#include "ColorResolver.h"

#include <QButtonGroup>
#include <QEvent>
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

// applyColor() has to be called here: setColor() returns early for a colour equal to color_, so
// setting the default again would never reach the palette.
TPanel::TPanel(QWidget* parent) : QLabel(parent), color_(clBtnFace) {
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    applyColor();
}

void TPanel::setCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

namespace {

// Draws a caption where the label would draw its own text.
void paintCaption(QLabel& label, const QString& caption) {
    if (caption.isEmpty())
        return;
    QPainter painter(&label);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(label.foregroundRole()));
    const int margin = label.margin();
    // The label's margin shrinks the area on all four sides; the indent below then moves just the
    // edge the text is aligned to, and centred text ignores it.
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
    painter.drawText(area, static_cast<int>(alignment), caption);
}

} // namespace

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event); // the frame; the label's own text stays empty
    paintCaption(*this, caption_);
}

void TPanel::setColor(std::uint32_t color) {
    if (color_ == color)
        return;
    color_ = color;
    applyColor();
}

void TPanel::applyColor() {
    QPalette pal = palette();
    // Resolved against a default palette, not the panel's own, whose Window role this method
    // overwrites.
    pal.setColor(QPalette::Window, toQColor(color_, QPalette()));
    setPalette(pal);
}

TStatusPane::TStatusPane(const QString& caption, QWidget* parent)
    : QLabel(parent), caption_(caption) {}

void TStatusPane::setCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void TStatusPane::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event); // the frame; the label's own text stays empty
    paintCaption(*this, caption_);
}

// A click counts on release, and only inside the pane: dragging off before letting go cancels it.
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
        // The id is the item's position, which lets itemIndex() return checkedId() directly, -1
        // when nothing is chosen.
        group_->addButton(button, i);
        column->addWidget(button);
    }
    // A change toggles two buttons, the old one off and the new one on; passing on just the
    // checked one gives a single clicked().
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            emit clicked();
    });
}

int TRadioGroup::itemIndex() const {
    return group_->checkedId();
}

// An index without a button, -1 included, leaves the choice as it is. Choosing the item already
// chosen toggles nothing and so emits no clicked().
void TRadioGroup::setItemIndex(int index) {
    if (auto* button = group_->button(index))
        button->setChecked(true);
}

} // namespace tw
