// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartHistory.h"

#include "HistoryStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tw::history {

namespace {

// Turns the chart's records into rows of four SQL tables and back into structs. Writes go through
// run() to the store, which either adds them to its open batch or commits at once; reads go
// through select(), which runs a query of its own on the store's connection and hands each row to
// a callback. Sharing that connection lets reads see batched rows before they are committed. Both
// paths leave the reason for a failure in lastError_, and a later success does not clear it.
QVariant optionalValue(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

std::optional<double> optionalFrom(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

// Reads by position, so the indexes 0 to 8 must follow the column order in WindowColumns.
ChartHistory::Window windowFrom(const QSqlQuery& q) {
    ChartHistory::Window w;
    w.eventId = q.value(0).toLongLong();
    w.openMs = q.value(1).toLongLong();
    w.closeMs = q.value(2).toLongLong();
    w.word = q.value(3).toString();
    w.bought = q.value(4).toULongLong();
    w.sold = q.value(5).toULongLong();
    w.priceOpen = optionalFrom(q.value(6));
    w.priceSummary = optionalFrom(q.value(7));
    w.priceAfter = optionalFrom(q.value(8));
    return w;
}

// Ends in a space because callers append their WHERE clause directly.
const QString WindowColumns = QStringLiteral(
    "SELECT event_id, open_ms, close_ms, word, bought, sold, price_open, price_summary, "
    "price_after FROM window_context ");

} // namespace

bool ChartHistory::run(const QString& sql, const QVariantList& values,
                       HistoryStore::Commit commit) {
    // For a batched write, true means the row has joined the batch, not that it is on disk. An
    // immediate write also commits whatever batch is open.
    if (store_.write(sql, values, commit))
        return true;
    lastError_ = store_.lastError();
    return false;
}

// Prices, whales and liquidations are written in batches: nobody is told
// about one, and one whale order must not cost a commit.
bool ChartHistory::addSecond(const QString& market, const Second& s) {
    // The table's key is (market, second), so writing the same second again replaces its prices.
    return run(QStringLiteral("INSERT OR REPLACE INTO price_seconds "
                              "(market, second, low, high, open, close) VALUES (?, ?, ?, ?, ?, ?)"),
               {market, qint64(s.second), s.low, s.high, s.open, s.close},
               HistoryStore::Commit::Batched);
}

// There is no key to catch repeats: the same order added twice is stored twice.
bool ChartHistory::addWhale(const Whale& w) {
    return run(QStringLiteral("INSERT INTO whales (time_ms, market, side, usd, price, fills) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {qint64(w.timeMs), w.market, w.buy ? QStringLiteral("Buy") : QStringLiteral("Sell"),
                w.usd, w.price, w.fills},
               HistoryStore::Commit::Batched);
}

bool ChartHistory::addLiquidation(const Liquidation& l) {
    return run(QStringLiteral("INSERT INTO liquidations (time_ms, market, side, usd, price) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {qint64(l.timeMs), l.market,
                l.longs ? QStringLiteral("Long") : QStringLiteral("Short"), l.usd, l.price},
               HistoryStore::Commit::Batched);
}

// Replaces the whole row of the same eventId, price_after included, so a window added again
// without that price loses the one set earlier. Unknown prices are stored as NULL.
bool ChartHistory::addWindow(const Window& w) {
    return run(QStringLiteral("INSERT OR REPLACE INTO window_context (event_id, open_ms, close_ms, "
                              "word, bought, sold, price_open, price_summary, price_after) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {w.eventId, qint64(w.openMs), qint64(w.closeMs), w.word, qulonglong(w.bought),
                qulonglong(w.sold), optionalValue(w.priceOpen), optionalValue(w.priceSummary),
                optionalValue(w.priceAfter)});
}

// True means the update ran and was committed; it is also the answer when no window has this
// eventId.
bool ChartHistory::setPriceAfter(qint64 eventId, double price) {
    return run(QStringLiteral("UPDATE window_context SET price_after = ? WHERE event_id = ?"),
               {price, eventId});
}

// Each DELETE commits by itself and the first failure stops the rest, so earlier deletions stay
// done.
bool ChartHistory::prune(std::int64_t nowMs) {
    const qint64 oldestMs = nowMs - KeptMs;
    // price_seconds counts in seconds, the other tables in milliseconds. With oldestMs at 5,500
    // the limit here is 5: second 5 stays, while whales before 5,500 go.
    return run(QStringLiteral("DELETE FROM price_seconds WHERE second < ?"), {oldestMs / 1000}) &&
           run(QStringLiteral("DELETE FROM whales WHERE time_ms < ?"), {oldestMs}) &&
           run(QStringLiteral("DELETE FROM liquidations WHERE time_ms < ?"), {oldestMs});
}

bool ChartHistory::clearWindows() {
    return run(QStringLiteral("DELETE FROM window_context"), {});
}

bool ChartHistory::select(const QString& sql, const QVariantList& values,
                          const std::function<void(const QSqlQuery&)>& row) {
    if (!store_.isOpen()) {
        lastError_ = QStringLiteral("the history is not open");
        return false;
    }
    // The false keeps Qt from opening the connection here; opening is the store's job.
    QSqlQuery q(QSqlDatabase::database(store_.connectionName(), false));
    // Rows are visited once in order, so Qt need not cache those already passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        lastError_ = q.lastError().text();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return false;
    }
    // The callback cannot stop the loop early. With an empty callback the statement runs but no
    // row is fetched.
    while (row && q.next())
        row(q);
    return true;
}

bool ChartHistory::forEachSecond(const QString& market, std::int64_t sinceMs,
                                 const std::function<void(const Second&)>& visit) {
    // The division rounds down, so the second that contains sinceMs is included: 5,500 starts at
    // second 5.
    return select(QStringLiteral("SELECT second, low, high, open, close FROM price_seconds "
                                 "WHERE market = ? AND second >= ? ORDER BY second"),
                  {market, qint64(sinceMs / 1000)}, [&visit](const QSqlQuery& q) {
                      visit({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble(),
                             q.value(3).toDouble(), q.value(4).toDouble()});
                  });
}

bool ChartHistory::forEachWhale(std::int64_t sinceMs,
                                const std::function<void(const Whale&)>& visit) {
    // The id settles ties, so orders of the same millisecond come in the order they were stored.
    return select(QStringLiteral("SELECT time_ms, market, side, usd, price, fills FROM whales "
                                 "WHERE time_ms >= ? ORDER BY time_ms, id"),
                  {qint64(sinceMs)}, [&visit](const QSqlQuery& q) {
                      // Must match the words addWhale() writes; a side other than "Sell" reads as
                      // a buy.
                      visit({q.value(0).toLongLong(), q.value(1).toString(),
                             q.value(2).toString() != QLatin1String("Sell"), q.value(3).toDouble(),
                             q.value(4).toDouble(), q.value(5).toUInt()});
                  });
}

bool ChartHistory::forEachLiquidation(std::int64_t sinceMs,
                                      const std::function<void(const Liquidation&)>& visit) {
    return select(QStringLiteral("SELECT time_ms, market, side, usd, price FROM liquidations "
                                 "WHERE time_ms >= ? ORDER BY time_ms, id"),
                  {qint64(sinceMs)}, [&visit](const QSqlQuery& q) {
                      visit({q.value(0).toLongLong(), q.value(1).toString(),
                             q.value(2).toString() != QLatin1String("Short"), q.value(3).toDouble(),
                             q.value(4).toDouble()});
                  });
}

bool ChartHistory::forEachWindow(std::int64_t sinceMs,
                                 const std::function<void(const Window&)>& visit) {
    // Filters on the close but sorts by the open: with sinceMs at 10,000, a window from 8,000 to
    // 12,000 is still visited.
    return select(WindowColumns + QStringLiteral("WHERE close_ms >= ? ORDER BY open_ms"),
                  {qint64(sinceMs)}, [&visit](const QSqlQuery& q) { visit(windowFrom(q)); });
}

// Both ends of the range count. If the query fails the map is empty, and only lastError_ tells
// that from a range without windows.
QHash<qint64, ChartHistory::Window> ChartHistory::windowsOf(qint64 firstId, qint64 lastId) {
    QHash<qint64, Window> windows;
    // A store of the first version has no such table: no windows.
    select(WindowColumns + QStringLiteral("WHERE event_id BETWEEN ? AND ?"), {firstId, lastId},
           [&windows](const QSqlQuery& q) {
               Window w = windowFrom(q);
               windows.insert(w.eventId, std::move(w));
           });
    return windows;
}

bool ChartHistory::hasWindows() {
    QSqlQuery q(QSqlDatabase::database(store_.connectionName(), false));
    // A missing table makes exec() fail and so counts as no windows; lastError_ is left alone.
    return store_.isOpen() && q.exec(QStringLiteral("SELECT 1 FROM window_context LIMIT 1")) &&
           q.next();
}

} // namespace tw::history
