// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventListView.h"

#include "ColorResolver.h"
#include "Controls.h"
#include "EventListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace tw {

namespace {

// Draws a list whose cells take their colours and weight from a callback at paint time. styleFor
// runs the callback and fills in the list's own look where it set nothing; the delegate paints
// with the result, and clippedText measures with the same weight. applyLook derives the look from
// the inherited palette and runs again when the palette or parent changes. shareWidth divides the
// width among the columns until sizedByUser_ is set, and sharing_ tells its own resizing from a
// user's drag.
class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(EventListView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const CellStyle style = view_->styleFor(index.row(), index.column());
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The fill goes under the text that the base class paints. The brush is cleared next, so a
        // background from the model cannot cover it.
        painter->fillRect(opt.rect, toQColor(style.background, opt.palette));
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, toQColor(style.textColor, opt.palette));
        opt.font.setBold(style.bold);
        // Without this state the style draws no focus frame around the cell.
        opt.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, opt, index);
        painter->save();
        painter->setPen(QColor(0xA0, 0xA0, 0xA0));
        // Each cell draws just its bottom and right edge, so neighbours share one line instead of
        // doubling it. This comes after the base paint, which would otherwise cover the lines.
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // A cut cell shows its whole text; a summary row adds its price context.
        QString text = view_->clippedText(index);
        const QString context = index.data(Qt::ToolTipRole).toString();
        if (!context.isEmpty())
            text = text.isEmpty() ? context : text + QStringLiteral("\n\n") + context;
        // With nothing to say, a tip left over from the previous cell must go.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), text, view->viewport(), view->visualRect(index));
        return true;
    }

private:
    EventListView* view_;
};

} // namespace

EventListView::EventListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setItemDelegate(new CellDelegate(this));
    // Interactive, but sharing the width as automatic sizing
    // does until the user drags a column edge.
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    // The header sends this signal for resizing by code as well as by drag, hence the sharing_
    // test. With 5 columns, a change of column 4 is ignored, as 4 + 1 < 5 fails.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column) {
        // The last column follows the others by itself.
        if (!sharing_ && column + 1 < header()->count())
            sizedByUser_ = true;
    });
    applyLook();
}

EventListView::Look EventListView::lookFor(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Equal lightness counts as a light palette, which gets the default silver and black. Text at
    // grey 220 on a base at grey 30 is dark, and both colours are taken over.
    if (text.lightness() <= base.lightness())
        return {};
    return {rgbColor(base.red(), base.green(), base.blue()),
            rgbColor(text.red(), text.green(), text.blue())};
}

void EventListView::applyLook() {
    // setPalette below raises a PaletteChange, which changeEvent sends back here; the flag ends
    // that loop.
    if (applyingLook_)
        return;
    applyingLook_ = true;
    // The list's own palette already holds the colours set below, so judging by it would only
    // confirm the last look. The parent's palette still shows the theme.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    look_ = lookFor(inherited);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(look_.background));
    pal.setColor(QPalette::Text, toQColor(look_.text));
    setPalette(pal);
    applyingLook_ = false;
    viewport()->update();
}

void EventListView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    // A new parent can bring another palette, and the look is taken from the parent.
    case QEvent::ParentChange:
        applyLook();
        break;
    default:
        break;
    }
}

void EventListView::setEventModel(EventListModel* model) {
    setModel(model);
    // Columns exist only once a model is set, so an earlier resize had nothing to share.
    shareWidth();
}

void EventListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    if (!sizedByUser_)
        shareWidth();
}

void EventListView::shareWidth() {
    const int columns = header()->count();
    if (columns == 0)
        return;
    sharing_ = true;
    // Whole-number division leaves the remainder to the last column: 1000 pixels over 7 columns
    // make six of 142 and one of 148.
    const int width = viewport()->width();
    // The last column stretches to whatever is left.
    for (int i = 0; i + 1 < columns; ++i)
        header()->resizeSection(i, width / columns);
    sharing_ = false;
}

QString EventListView::clippedText(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // Bold text is wider, so it is measured in the weight the delegate draws; otherwise a cut bold
    // cell could pass as fitting.
    option.font.setBold(styleFor(index.row(), index.column()).bold);
    option.fontMetrics = QFontMetrics(option.font);
    option.text = text;
    // The style reserves room for text only when this feature is set.
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QRect room = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The style leaves a margin inside the text rectangle on either side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Text that fills the room exactly still counts as whole: with 100 pixels of room and a margin
    // of 3, a width of 94 fits and 95 is cut.
    return option.fontMetrics.horizontalAdvance(text) > room.width() - 2 * margin ? text
                                                                                  : QString();
}

CellStyle EventListView::styleFor(int row, int column) const {
    CellStyle style;
    if (customDraw_)
        customDraw_(row, column, style);
    // A cell the rules left alone takes the list's look; one they gave a
    // background keeps its text colour (black unless a rule said white).
    if (style.background == CellStyle{}.background) {
        style.background = look_.background;
        // A rule that changed only the text colour keeps that colour on the list's background.
        if (style.textColor == CellStyle{}.textColor)
            style.textColor = look_.text;
    }
    return style;
}

} // namespace tw
