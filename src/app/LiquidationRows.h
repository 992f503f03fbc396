#pragma once

// The window's side of liquidations: a cascade's row in the event list,
// updated in place as it grows, and one alert when it starts.

#include "LiquidationPipeline.h"

#include <QStringList>
#include <functional>

namespace tw {

class EventListModel;
class WhaleAnalytics;

class LiquidationRows final : public LiquidationView {
public:
    // `addRow` puts a row on top of the list and into the history.
    LiquidationRows(std::function<void(const QStringList&)> addRow, EventListModel& model,
                    WhaleAnalytics& alerts, bool marketColumn);

    void liquidationRowStarted(const LiquidationCascade& cascade, const QString& market) override;
    void liquidationRowGrew(const LiquidationCascade& cascade, const QString& market) override;

    // The row's texts: what, USD, price, and the market in its column.
    static QStringList rowTexts(const LiquidationCascade& cascade, const QString& market,
                                bool marketColumn);

private:
    std::function<void(const QStringList&)> addRow_;
    EventListModel& model_;
    WhaleAnalytics& alerts_;
    bool marketColumn_;
};

} // namespace tw
