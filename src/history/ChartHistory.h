// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HistoryStore.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>

class QSqlQuery;

namespace tw::history {

// The price chart's part of the store: the price of the chart's market by
// the second, the whale orders and the liquidations shown of the last day, and the whale window of
// each summary row with its price context. Works on an open store's
// connection; a store written before these tables existed reads as empty.
// Prices, whales and liquidations go into the store's batch; the rest is
// committed on return.
class ChartHistory {
public:
    static constexpr std::int64_t KeptMs = 24LL * 60 * 60 * 1000;

    struct Second {
        std::int64_t second = 0; // Unix seconds
        double low = 0, high = 0, open = 0, close = 0;
    };
    struct Whale {
        std::int64_t timeMs = 0;
        QString market; // "venue:symbol"
        bool buy = true;
        double usd = 0;
        double price = 0;
        std::uint32_t fills = 1;
    };
    struct Liquidation {
        std::int64_t timeMs = 0;
        QString market;    // "venue:symbol"
        bool longs = true; // the side whose position was closed
        double usd = 0;
        double price = 0;
    };
    struct Window {
        qint64 eventId = 0; // the summary row
        std::int64_t openMs = 0;
        std::int64_t closeMs = 0;
        QString word;
        std::uint64_t bought = 0;
        std::uint64_t sold = 0;
        std::optional<double> priceOpen, priceSummary, priceAfter;
    };

    explicit ChartHistory(HistoryStore& store) : store_(store) {}

    bool addSecond(const QString& market, const Second& second);
    bool addWhale(const Whale& whale);
    bool addLiquidation(const Liquidation& liquidation);
    bool addWindow(const Window& window);
    bool setPriceAfter(qint64 eventId, double price);
    // Drops prices, whales and liquidations older than KeptMs before nowMs.
    bool prune(std::int64_t nowMs);
    bool clearWindows();

    // Oldest first, from sinceMs on.
    bool forEachSecond(const QString& market, std::int64_t sinceMs,
                       const std::function<void(const Second&)>& visit);
    bool forEachWhale(std::int64_t sinceMs, const std::function<void(const Whale&)>& visit);
    bool forEachLiquidation(std::int64_t sinceMs,
                            const std::function<void(const Liquidation&)>& visit);
    bool forEachWindow(std::int64_t sinceMs, const std::function<void(const Window&)>& visit);
    // The windows of the summary rows with ids in [firstId, lastId].
    QHash<qint64, Window> windowsOf(qint64 firstId, qint64 lastId);
    bool hasWindows();

    QString lastError() const { return lastError_; }

private:
    bool run(const QString& sql, const QVariantList& values,
             HistoryStore::Commit commit = HistoryStore::Commit::Now);
    bool select(const QString& sql, const QVariantList& values,
                const std::function<void(const QSqlQuery&)>& row);

    HistoryStore& store_;
    QString lastError_;
};

} // namespace tw::history
