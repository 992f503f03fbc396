#pragma once

// The window's side of liquidations: a cascade's row in the event list,
// updated in place as it grows, and one alert when it starts.

#include "LiquidationPipeline.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace tw {

class EventListModel;
class WhaleAnalytics;

class LiquidationRows final : public LiquidationView {
public:
    struct RowStore {
        // Puts a row on top of the list, tagged with its cascade, and into
        // the history; the history's id of it, 0 when it was not kept.
        std::function<qint64(const QStringList&, std::uint64_t cascadeId)> addRow;
        // Replaces a kept row's texts.
        std::function<void(qint64, const QStringList&)> replaceKept;
    };
    LiquidationRows(RowStore store, EventListModel& model, WhaleAnalytics& alerts,
                    bool marketColumn);

    // Rows from now on name their market (several markets followed) or not.
    void setMarketColumn(bool shown) { marketColumn_ = shown; }

    void liquidationRowStarted(const LiquidationCascade& cascade, const QString& market) override;
    void liquidationRowGrew(const LiquidationCascade& cascade, const QString& market) override;

    // The row's texts: what, USD, price, and the market in its column.
    static QStringList rowTexts(const LiquidationCascade& cascade, const QString& market,
                                bool marketColumn);

private:
    RowStore store_;
    // The history ids of the latest cascades' rows.
    std::vector<std::pair<std::uint64_t, qint64>> kept_;
    EventListModel& model_;
    WhaleAnalytics& alerts_;
    bool marketColumn_;
};

} // namespace tw
