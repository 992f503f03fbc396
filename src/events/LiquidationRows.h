// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's side of liquidations: a cascade's row in the event list,
// updated in place as it grows, and one alert when it starts. Forwarding
// hears of it as it starts and, when it has grown past one order, once more
// as it ends, with the total, orders and span its row shows.

#include "LiquidationPipeline.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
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

    // A cascade counts as ended when it has not grown for this long: its
    // gap, and a second for a venue's late push.
    static constexpr int CascadeEndMs = int(CascadeGapMs) + 1000;

private:
    QString forwardedName(const LiquidationCascade& cascade, const QString& market) const;
    struct Growing {
        LiquidationCascade cascade;
        QString market;
        qint64 grewAtMs; // by clock_
    };
    // Forwards the cascades that have ended; waits for the rest.
    void endQuietCascades();

    RowStore store_;
    // The history ids of the latest cascades' rows.
    std::vector<std::pair<std::uint64_t, qint64>> kept_;
    EventListModel& model_;
    WhaleAnalytics& alerts_;
    bool marketColumn_;
    std::vector<Growing> growing_;
    QElapsedTimer clock_;
    QTimer ended_;
};

} // namespace tw
