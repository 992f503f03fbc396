// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CellStyle.h"

#include <QTreeView>
#include <functional>

namespace tw {

class EventListModel;

// Report-style list with grid lines and a silver background (in a dark
// palette the palette's own base and text instead); each cell is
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

    // The list's own look, from which every cell starts: silver and black,
    // or in a dark palette (text lighter than the base) the palette's base
    // and text, so the list does not glare in a dark theme.
    struct Look {
        TColor background = clSilver;
        TColor text = clBlack;
    };
    static Look lookFor(const QPalette& palette);
    Look look() const { return look_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void shareWidth();
    // Takes the look of the palette the list inherits.
    void applyLook();
    Look look_;
    bool applyingLook_ = false;
    CustomDraw customDraw_;
    bool sizedByUser_ = false;
    bool sharing_ = false;
};

} // namespace tw
