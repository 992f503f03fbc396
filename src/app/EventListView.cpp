/*
 * Draws the event list as a grid whose cells get their colours and weight from a callback. For
 * each cell the delegate asks the view's styleFor, fills the background, lets the base class draw
 * the text and then rules the grid lines on top.
 */
#include "EventListView.h"

#include "ColorResolver.h"
#include "Controls.h"
#include "EventListModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace tw {

namespace {

class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(EventListView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const CellStyle style = view_->styleFor(index.row(), index.column());
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        painter->fillRect(opt.rect, toQColor(style.background, opt.palette));
        // The cell is already filled; a brush left here would be painted over that fill.
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, toQColor(style.textColor, opt.palette));
        opt.font.setBold(style.bold);
        // Without this flag the base class draws no focus rectangle around the cell.
        opt.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, opt, index);
        painter->save();
        painter->setPen(QColor(0xA0, 0xA0, 0xA0));
        // Only the bottom and right edges are ruled, since the neighbours above and to the left
        // supply the other two.
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        painter->restore();
    }

private:
    EventListView* view_;
};

} // namespace

EventListView::EventListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view take one row's height for all instead of measuring each, which counts in a
    // list without a length limit. It holds only while every row is equally high.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // The view does not take ownership of a delegate set this way; being its child is what gets it
    // deleted.
    setItemDelegate(new CellDelegate(this));
    header()->setSectionResizeMode(QHeaderView::Stretch);
    header()->setStretchLastSection(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(clSilver, pal));
    setPalette(pal);
}

void EventListView::setEventModel(EventListModel* model) {
    setModel(model);
}

CellStyle EventListView::styleFor(int row, int column) const {
    CellStyle style;
    // Without a callback the cell keeps the defaults of CellStyle.
    if (customDraw_)
        customDraw_(row, column, style);
    return style;
}

} // namespace tw
