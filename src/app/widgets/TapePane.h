// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whale tape pane beside the chart: filters (asset, venue, side,
// minimum USD), the flow counters of the chosen asset as one line, and the
// tape as a table (AT-SPI reads it as one). Right-click copies a row or
// exports the tape as CSV. It reads the radar at its own pace while shown
// and costs nothing while hidden.

#include "WhaleTape.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace tw {

namespace radar {
class Radar;
}
class TapeTableModel;

class TapePane final : public QWidget {
    Q_OBJECT
public:
    static constexpr int RefreshMs = 250; // a glance's pace, as the chart's

    explicit TapePane(radar::Radar& radar, QWidget* parent = nullptr);

    // Follows the tape and the counters now (the timer does it while shown).
    void refresh(std::int64_t nowMs);
    void setFilter(const radar::TapeFilter& filter);
    radar::TapeFilter filter() const { return filter_; }
    // "BTC 1 min: bought $2.1M, sold $900k, net +$1.2M · 5 min: … · 15 min: …"
    QString flowText(const std::string& asset, std::int64_t nowMs) const;

    QTableView* table() const { return table_; }
    TapeTableModel* model() const { return model_; }
    QLabel* flowLabel() const { return flow_; }
    // Where "Export tape to CSV…" writes; empty: cancelled. A dialog by default.
    std::function<QString()> exportPath;
    // What went wrong with an export, for the window to say.
    std::function<void(const QString&)> exportFailed;

    // The history store's file, which an export never writes over.
    QString storePath;

    bool exportTo(const QString& path);
    void copyRow(int row) const;

signals:
    void filterChanged(); // by the user: the window saves it

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void filterEdited();
    void fillAssets();

    radar::Radar& radar_;
    radar::TapeFilter filter_;
    QComboBox* asset_;
    QComboBox* venue_;
    QComboBox* side_;
    QLineEdit* minimum_;
    QLabel* flow_;
    QTableView* table_;
    TapeTableModel* model_;
    QTimer tick_;
    bool filling_ = false; // controls set by code, not by the user
};

} // namespace tw
