#pragma once

#include "CellStyle.h"

#include <QTreeView>
#include <functional>

namespace tw {

class EventListModel;

// Report-style list with grid lines and a silver background; each cell is
// styled through the custom-draw callback just before it is drawn. The
// columns share the list's width until the user drags one; a cell whose text
// does not fit shows the whole text as its tooltip.
class EventListView final : public QTreeView {
    Q_OBJECT
public:
    using CustomDraw = std::function<void(int row, int column, CellStyle& style)>;

    explicit EventListView(QWidget* parent = nullptr);
    void setEventModel(EventListModel* model);
    void setCustomDraw(CustomDraw customDraw) { customDraw_ = std::move(customDraw); }
    CellStyle styleFor(int row, int column) const;
    // The cell's whole text when it is cut off as drawn now, else empty.
    QString clippedText(const QModelIndex& index) const;
    // True once the user has resized a column.
    bool columnsSizedByUser() const { return sizedByUser_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void shareWidth();
    CustomDraw customDraw_;
    bool sizedByUser_ = false;
    bool sharing_ = false;
};

} // namespace tw
