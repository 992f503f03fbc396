// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HistoryRow.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;
class QSqlError;
class QTimer;

namespace tw::history {

// The event list on disk: one SQLite file, one committed row per event.
// Opening never changes a file it refuses; failures say why in words a user
// can act on. Rows nobody has been told about (the chart's prices, whales and
// liquidations) are written in batches; every other write commits them with it.
class HistoryStore {
public:
    static constexpr int SchemaVersion = 4;
    static constexpr qint32 ApplicationId = 0x54576873; // "TWhs" in the file header

    enum class Failure {
        Locked,
        NoPermission,
        NotHistory,
        NewerSchema,
        NoDriver,
        Other,
        Damaged,
        DiskFull
    };
    struct OpenError {
        Failure failure;
        QString reason; // short, to follow "History not saved: "
    };

    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // $XDG_DATA_HOME/tidewatch/history.sqlite
    static QString defaultPath();

    // ReadWrite opens or creates the store for the one running Tidewatch.
    // ReadOnly reads an existing store beside it (an export while the window
    // runs): no lock, no migration, no writes.
    enum class Mode { ReadWrite, ReadOnly };

    // Nothing on success.
    std::optional<OpenError> open(const QString& path, Mode mode = Mode::ReadWrite);
    // A store opened ReadWrite is checkpointed first: no -wal, -shm or lock
    // file is left beside it.
    void close();
    bool isOpen() const { return open_; }
    QString path() const { return path_; }

    // Stores one row, committed on return together with any open batch.
    // Returns its id, or nothing when the write failed (lastError() says why).
    std::optional<qint64> append(qint64 timeMs, const QString& caption, const QStringList& subItems,
                                 RowKind kind);

    // A stored row's texts replaced (a liquidation cascade that kept
    // counting); false when the write failed or no row has that id.
    bool replaceSubItems(qint64 id, const QStringList& subItems);

    // Keyset pages: the same cost at any depth of the store.
    std::vector<HistoryRow> newestBefore(qint64 beforeId, int limit); // newest first
    std::vector<HistoryRow> oldestAfter(qint64 afterId, int limit);   // oldest first
    static constexpr qint64 Newest = std::numeric_limits<qint64>::max();
    // Read at open, so that damage among the newest rows is found before a write.
    static constexpr int FirstPageRows = 256;

    // Walks every row oldest first, in batches; stops when visit returns false.
    // False when a read failed.
    bool forEachOldestFirst(const std::function<bool(const HistoryRow&)>& visit);

    // Whether any row has a text in the fifth column (the market, while
    // several markets are followed).
    bool hasMarketColumn();

    bool clear();
    std::optional<qint64> count();
    // Why the last call failed, in a user's words ("the disk is full (...)").
    QString lastError() const { return lastError_; }
    std::optional<Failure> lastFailure() const { return lastFailure_; }
    // The open store's connection, for the chart's tables beside the events.
    QString connectionName() const { return connection_; }

    // A batch is committed when it holds this many rows, when its first row
    // is this old (on the event loop's timer), before any other write's
    // return, and at close.
    static constexpr int BatchRows = 1000;
    static constexpr int BatchMs = 250;
    // Runs sql (cached, prepared once per open) with values bound by
    // position. Batched: inside the open batch, committed later. Otherwise
    // committed on return together with the batch. False when the write
    // failed (lastError() says why).
    enum class Commit { Now, Batched };
    bool write(const QString& sql, const QVariantList& values, Commit commit = Commit::Now);
    // Commits the open batch; true when none is open.
    bool commitBatch();
    int batchedRows() const { return batchRows_; }

private:
    std::optional<OpenError> openOrFail();
    std::optional<OpenError> openDatabase();
    void closeDatabase();
    std::optional<OpenError> checkAndMigrate();
    std::vector<HistoryRow> readRows(QSqlQuery& query, qint64 key, int limit);
    bool exec(const QString& statement);
    // Sub-item columns the open store has.
    int keptSubItems() const;
    void fail(const QSqlError& error);
    QSqlQuery* prepared(const QString& sql);
    bool openBatch();
    // Commits the open batch after a write; true when the write went well
    // (ok) and so did the commit.
    bool settle(bool ok);

    QString path_;
    QString connection_;
    int version_ = 0; // the open store's schema; older ones are only read
    QString lastError_;
    std::optional<Failure> lastFailure_;
    std::unique_ptr<QLockFile> lock_;
    std::optional<QSqlQuery> insert_;
    std::optional<QSqlQuery> newest_;
    std::optional<QSqlQuery> oldest_;
    QHash<QString, QSqlQuery> statements_; // prepared by write()
    std::unique_ptr<QTimer> batchTimer_;
    int batchRows_ = 0;
    bool batchOpen_ = false; // a transaction is open for batched rows
    Mode mode_ = Mode::ReadWrite;
    bool open_ = false;
    bool immutable_ = false; // read-only, no shared memory beside it
};

} // namespace tw::history
