// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartPane.h"

#include "PriceChart.h"
#include "SceneBuilder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tw {

// Stacks a right-aligned range box above the price chart. The box's current item is the pane's
// only record of the range: each item's data holds its minutes, which rangeMinutes reads and
// setRangeMinutes searches. A change of item, by the user or by code, goes out as rangeChanged.
ChartPane::ChartPane(QWidget* parent)
    : QWidget(parent), chart_(new PriceChart(this)), range_(new QComboBox(this)) {
    setObjectName(QStringLiteral("ChartPane1"));
    chart_->setObjectName(QStringLiteral("PriceChart1"));
    range_->setObjectName(QStringLiteral("cmbChartRange"));
    range_->setAccessibleName(QStringLiteral("Chart range"));
    for (const int minutes : chart::RangeChoices)
        range_->addItem(QStringLiteral("%1 min").arg(minutes), minutes);
    // Runs before the connect below, so the starting range is not announced.
    setRangeMinutes(15);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch(1);
    bar->addWidget(range_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addLayout(bar);
    column->addWidget(chart_, 1);
    connect(range_, &QComboBox::currentIndexChanged, this,
            [this] { emit rangeChanged(rangeMinutes()); });
}

int ChartPane::rangeMinutes() const {
    return range_->currentData().toInt();
}

void ChartPane::setRangeMinutes(int minutes) {
    const int index = range_->findData(minutes);
    // findData gives -1 for a value not on offer, such as 7; selecting -1 would clear the box and
    // make rangeMinutes return 0.
    range_->setCurrentIndex(index >= 0 ? index : range_->findData(15));
}

} // namespace tw
