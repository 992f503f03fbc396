// SPDX-License-Identifier: GPL-3.0-or-later
#include "CellStyle.h"
#include "EventListModel.h"
#include "LiquidationColours.h"
#include "SentimentColours.h"
#include "unit1.h"

void TfrmMain::LstMarketSentimentCustomDrawSubItem(QObject*, int Item, int SubItem,
                                                   tw::CellStyle& Canvas, bool&) {
    if (chkNoColors->isChecked())
        return;
    // The Sentiment column, and a liquidation row's kind column.
    if (SubItem == 1 && Item >= 0 && Item < eventList().count()) {
        tw::applyLiquidationColours(eventList().row(Item).subItems.value(0), Canvas);
        return;
    }
    if (SubItem != 4)
        return;
    // Drawing never fails: a row without a fourth sub-item keeps the list's look.
    try {
        if (Item < 0 || Item >= eventList().count())
            return;
        const QStringList& subItems = eventList().row(Item).subItems;
        if (subItems.size() < 4)
            return;
        tw::applySentimentColours(subItems.at(3), subItems.at(2), Canvas);
    } catch (...) {
    }
}
