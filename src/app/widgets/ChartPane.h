// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QComboBox;

namespace tw {

class PriceChart;

// The chart pane of the first page: the price chart and, above its right
// end, the choice of the range shown.
class ChartPane final : public QWidget {
    Q_OBJECT
public:
    explicit ChartPane(QWidget* parent = nullptr);

    PriceChart* chart() const { return chart_; }
    QComboBox* rangeBox() const { return range_; }
    // 5, 15 or 60; another value chooses 15.
    int rangeMinutes() const;
    void setRangeMinutes(int minutes);

signals:
    void rangeChanged(int minutes);

private:
    PriceChart* chart_;
    QComboBox* range_;
};

} // namespace tw
