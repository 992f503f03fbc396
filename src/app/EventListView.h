#pragma once

#include "CellStyle.h"

#include <QTreeView>
#include <functional>

namespace tw {

class EventListModel;

// Report-style list with grid lines and a silver background; each cell is
// styled through the custom-draw callback just before it is drawn.
class EventListView final : public QTreeView {
    Q_OBJECT
public:
    using CustomDraw = std::function<void(int row, int column, CellStyle& style)>;

    explicit EventListView(QWidget* parent = nullptr);
    void setEventModel(EventListModel* model);
    void setCustomDraw(CustomDraw customDraw) { customDraw_ = std::move(customDraw); }
    CellStyle styleFor(int row, int column) const;

private:
    CustomDraw customDraw_;
};

} // namespace tw
