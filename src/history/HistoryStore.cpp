// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <array>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace tw::history {

namespace {

constexpr auto Driver = "QSQLITE";

// Step k takes a store from version k to version k + 1; all steps and the
// version bump share one transaction.
const std::array<std::vector<const char*>, HistoryStore::SchemaVersion> Migrations{{
    {"CREATE TABLE events ("
     " id INTEGER PRIMARY KEY,"
     " time_ms INTEGER NOT NULL,"
     " kind TEXT NOT NULL,"
     " caption TEXT,"
     " sub_count INTEGER NOT NULL,"
     " sub1 TEXT, sub2 TEXT, sub3 TEXT, sub4 TEXT)"},
    // The chart's last day (prices by the second, whale orders) and each
    // summary row's whale window with its price context.
    {"CREATE TABLE price_seconds ("
     " market TEXT NOT NULL, second INTEGER NOT NULL,"
     " low REAL NOT NULL, high REAL NOT NULL, open REAL NOT NULL, close REAL NOT NULL,"
     " PRIMARY KEY (market, second)) WITHOUT ROWID",
     "CREATE TABLE whales ("
     " id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, market TEXT NOT NULL,"
     " side TEXT NOT NULL, usd REAL NOT NULL, price REAL NOT NULL, fills INTEGER NOT NULL)",
     "CREATE INDEX whales_by_time ON whales (time_ms)",
     "CREATE TABLE window_context ("
     " event_id INTEGER PRIMARY KEY, open_ms INTEGER NOT NULL, close_ms INTEGER NOT NULL,"
     " word TEXT, bought INTEGER, sold INTEGER,"
     " price_open REAL, price_summary REAL, price_after REAL)"},
    // The market, the fifth column while several markets are followed.
    {"ALTER TABLE events ADD COLUMN sub5 TEXT"},
    // The chart's liquidations of the last day.
    {"CREATE TABLE liquidations ("
     " id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, market TEXT NOT NULL,"
     " side TEXT NOT NULL, usd REAL NOT NULL, price REAL NOT NULL)",
     "CREATE INDEX liquidations_by_time ON liquidations (time_ms)"},
}};

constexpr int MaxSubItems = 5;

// Qt keeps connections in a process-wide table, and adding a name twice replaces the earlier
// connection. A fresh number for each open keeps several stores apart.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("tw-history-%1").arg(counter++);
}

HistoryStore::OpenError failure(HistoryStore::Failure kind, QString reason) {
    return {kind, std::move(reason)};
}

// SQLite's primary result codes, as Qt reports them in nativeErrorCode(), in
// the words a user can act on; Qt's own texts ("Unable to fetch row") say
// nothing to them.
HistoryStore::OpenError fromSqlError(const QSqlError& error, const QString& path) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString name = QDir::toNativeSeparators(path);
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return failure(HistoryStore::Failure::Locked,
                       QStringLiteral("%1 is locked by another program").arg(name));
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
    case 23: // SQLITE_AUTH
        return failure(HistoryStore::Failure::NoPermission,
                       QStringLiteral("the history file %1 is read-only").arg(name));
    case 14: // SQLITE_CANTOPEN
        return failure(HistoryStore::Failure::NoPermission,
                       QStringLiteral("cannot open %1 or make its journal beside it").arg(name));
    case 13: // SQLITE_FULL
        return failure(HistoryStore::Failure::DiskFull,
                       QStringLiteral("the disk is full (%1)").arg(name));
    case 10: // SQLITE_IOERR
        return failure(HistoryStore::Failure::Other,
                       QStringLiteral("the disk reported an error on %1").arg(name));
    case 11: // SQLITE_CORRUPT
        return failure(HistoryStore::Failure::Damaged, QStringLiteral("%1 is damaged").arg(name));
    case 26: // SQLITE_NOTADB
        return failure(HistoryStore::Failure::NotHistory,
                       QStringLiteral("%1 is not a SQLite file").arg(name));
    default:
        return failure(HistoryStore::Failure::Other,
                       QStringLiteral("%1: %2").arg(name, error.text()));
    }
}

} // namespace

HistoryStore::HistoryStore() = default;

HistoryStore::~HistoryStore() {
    close();
}

// The folder need not exist yet; a ReadWrite open() creates it.
QString HistoryStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tidewatch/history.sqlite");
}

std::optional<HistoryStore::OpenError> HistoryStore::open(const QString& path, Mode mode) {
    close();
    path_ = path;
    mode_ = mode;
    const QString name = QDir::toNativeSeparators(path);
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(Driver)))
        return failure(Failure::NoDriver, QStringLiteral("the SQLite driver for Qt is missing"));
    // A folder name that is not UTF-8 reached us with its bytes replaced; Qt
    // would open, or create, a file of another name.
    if (path.contains(QChar::ReplacementCharacter))
        return failure(Failure::Other,
                       QStringLiteral("the folder of %1 has a name that is not UTF-8").arg(name));

    const QFileInfo info(path);
    if (mode == Mode::ReadOnly) {
        if (!info.isFile())
            return failure(Failure::Other, QStringLiteral("there is no history at %1").arg(name));
        if (!info.isReadable())
            return failure(Failure::NoPermission,
                           QStringLiteral("no permission to read %1").arg(name));
        return openOrFail();
    }
    if (!QDir().mkpath(info.absolutePath()))
        return failure(Failure::NoPermission,
                       QStringLiteral("cannot create the folder %1")
                           .arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.exists()) {
        if (!info.isFile())
            return failure(Failure::Other, QStringLiteral("%1 is not a file").arg(name));
        if (!info.isReadable())
            return failure(Failure::NoPermission,
                           QStringLiteral("no permission to read %1").arg(name));
        if (!info.isWritable())
            return failure(Failure::NoPermission,
                           QStringLiteral("the history file %1 is read-only").arg(name));
    }

    // One running Tidewatch per store. The lock file is checked against the
    // holder's process, so a crash leaves no lasting lock; age alone never
    // breaks it.
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    // A lock file no live holder keeps locked (empty after a power cut,
    // unreadable, naming an ended or reused process) is taken over:
    // QLockFile removes it only when its native lock is free.
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError &&
        lock->removeStaleLockFile())
        lock->tryLock(0);
    if (!lock->isLocked()) {
        qint64 pid = 0;
        QString host, app;
        switch (lock->error()) {
        case QLockFile::LockFailedError:
            lock->getLockInfo(&pid, &host, &app);
            return failure(Failure::Locked,
                           QStringLiteral("%1 is in use by another Tidewatch (process %2)")
                               .arg(name)
                               .arg(pid));
        case QLockFile::PermissionError:
            return failure(Failure::NoPermission,
                           QStringLiteral("no permission to write %1.lock").arg(name));
        default:
            return failure(Failure::Other, QStringLiteral("cannot lock %1").arg(name));
        }
    }
    lock_ = std::move(lock);
    // SQLite would make a new store 0644; the rows are the user's alone (its
    // journal files take the store's mode).
    if (!info.exists()) {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    return openOrFail();
}

std::optional<HistoryStore::OpenError> HistoryStore::openOrFail() {
    auto error = openDatabase();
    // A reader that may not create the shared-memory file beside a store
    // (a read-only folder) reads it as unchanging; that holds while no
    // writer has it open, and a writer always keeps its -wal file there.
    if (error && error->failure == Failure::NoPermission && mode_ == Mode::ReadOnly &&
        !QFileInfo::exists(path_ + QStringLiteral("-wal"))) {
        closeDatabase();
        immutable_ = true;
        error = openDatabase();
    }
    if (error) {
        const QString path = path_;
        close();
        path_ = path;
        return error;
    }
    open_ = true;
    return std::nullopt;
}

std::optional<HistoryStore::OpenError> HistoryStore::openDatabase() {
    connection_ = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(Driver), connection_);
    if (immutable_)
        db.setDatabaseName(QStringLiteral("file:") +
                           QString::fromLatin1(QUrl::toPercentEncoding(path_, "/")) +
                           QStringLiteral("?immutable=1"));
    else
        db.setDatabaseName(path_);
    // The lock file keeps other instances out; a short wait covers shell
    // readers such as sqlite3.
    db.setConnectOptions(
        mode_ == Mode::ReadWrite ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000")
        : immutable_
            ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")
            : QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000;QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return fromSqlError(db.lastError(), path_);
    if (auto error = checkAndMigrate())
        return error;

    insert_.emplace(db);
    newest_.emplace(db);
    oldest_.emplace(db);
    // A store of an older version is only read: its rows have no fifth column.
    const QString columns =
        QStringLiteral("SELECT id, time_ms, kind, caption, sub_count, sub1, sub2, sub3, sub4, ") +
        (version_ >= 3 ? QStringLiteral("sub5 ") : QStringLiteral("NULL ")) +
        QStringLiteral("FROM events ");
    if (!insert_->prepare(
            version_ >= 3
                ? QStringLiteral("INSERT INTO events (time_ms, kind, caption, sub_count, sub1, "
                                 "sub2, sub3, sub4, sub5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                : QStringLiteral("INSERT INTO events (time_ms, kind, caption, sub_count, sub1, "
                                 "sub2, sub3, sub4) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")) ||
        !newest_->prepare(columns + QStringLiteral("WHERE id < ? ORDER BY id DESC LIMIT ?")) ||
        !oldest_->prepare(columns + QStringLiteral("WHERE id > ? ORDER BY id ASC LIMIT ?")))
        return fromSqlError(
            insert_->lastError().isValid() ? insert_->lastError() : newest_->lastError(), path_);
    newest_->setForwardOnly(true);
    oldest_->setForwardOnly(true);

    // The pages a start shows first: damage there refuses the store before
    // anything is written to it.
    open_ = true;
    lastError_.clear();
    newestBefore(Newest, FirstPageRows);
    open_ = false;
    if (!lastError_.isEmpty())
        return failure(lastFailure_.value_or(Failure::Other), lastError_);
    return std::nullopt;
}

std::optional<HistoryStore::OpenError> HistoryStore::checkAndMigrate() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QString name = QDir::toNativeSeparators(path_);

    // Read-only look first: a refused file must keep its bytes.
    QSqlQuery q(db);
    auto readInt = [&](const QString& sql) -> std::optional<qint64> {
        if (!q.exec(sql) || !q.next())
            return std::nullopt;
        const qint64 v = q.value(0).toLongLong();
        q.finish();
        return v;
    };
    const auto appId = readInt(QStringLiteral("PRAGMA application_id"));
    const auto version = readInt(QStringLiteral("PRAGMA user_version"));
    const auto tables = readInt(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!appId || !version || !tables)
        return fromSqlError(q.lastError(), path_);
    // Only an id of ours, or none yet on an empty file, may be taken.
    if (*appId != ApplicationId && (*appId != 0 || *tables > 0))
        return failure(Failure::NotHistory,
                       QStringLiteral("%1 belongs to another program").arg(name));
    if (*version > SchemaVersion)
        return failure(Failure::NewerSchema,
                       QStringLiteral("%1 was written by a newer Tidewatch (history version %2)")
                           .arg(name)
                           .arg(*version));

    version_ = static_cast<int>(*version);
    if (mode_ == Mode::ReadOnly) {
        // The events table's first columns are the same in every version;
        // the chart's tables are read when they are there.
        if (*version >= 1 && *version <= SchemaVersion)
            return std::nullopt;
        return *tables == 0
                   ? failure(Failure::Other, QStringLiteral("there is no history in %1").arg(name))
                   : failure(Failure::Other,
                             QStringLiteral("%1 is from an older Tidewatch; start Tidewatch once "
                                            "to bring it up to date")
                                 .arg(name));
    }

    // WAL: readers never wait for the writer. NORMAL syncing keeps every
    // committed row through a crash or a kill; only a power cut may lose the
    // last ones, and an insert stays far below a millisecond.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
        q.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
        return fromSqlError(q.lastError(), path_);
    q.finish();
    if (!exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return fromSqlError(db.lastError(), path_);

    if (*version == SchemaVersion && *appId == ApplicationId)
        return std::nullopt;
    version_ = SchemaVersion;
    if (!db.transaction())
        return fromSqlError(db.lastError(), path_);
    bool ok = true;
    for (auto step = *version; ok && step < SchemaVersion; ++step)
        for (const char* statement : Migrations.at(static_cast<std::size_t>(step)))
            ok = ok && exec(QString::fromLatin1(statement));
    ok = ok && exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)) &&
         exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
    if (!ok || !db.commit()) {
        if (ok)
            fail(db.lastError());
        const OpenError why = failure(lastFailure_.value_or(Failure::Other), lastError_);
        db.rollback();
        return why;
    }
    return std::nullopt;
}

bool HistoryStore::exec(const QString& statement) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(statement))
        return true;
    fail(q.lastError());
    return false;
}

void HistoryStore::fail(const QSqlError& error) {
    const OpenError described = fromSqlError(error, path_);
    lastFailure_ = described.failure;
    lastError_ = described.reason;
}

void HistoryStore::closeDatabase() {
    commitBatch(); // nothing written is lost at a clean stop
    batchTimer_.reset();
    statements_.clear();
    insert_.reset();
    newest_.reset();
    oldest_.reset();
    if (!connection_.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
        connection_.clear();
    }
}

void HistoryStore::close() {
    // Everything into the file itself, the write-ahead log emptied: after a
    // clean stop the file alone is a whole copy of the history.
    if (open_ && mode_ == Mode::ReadWrite)
        exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    closeDatabase();
    lock_.reset(); // after the database is closed
    open_ = false;
    immutable_ = false;
    version_ = 0;
}

std::optional<qint64> HistoryStore::append(qint64 timeMs, const QString& caption,
                                           const QStringList& subItems, RowKind kind) {
    if (!open_) {
        lastError_ = QStringLiteral("the history is not open");
        return std::nullopt;
    }
    const int columns = keptSubItems();
    const auto subs = std::min<qsizetype>(subItems.size(), columns);
    insert_->bindValue(0, timeMs);
    insert_->bindValue(1, kindName(kind));
    insert_->bindValue(2, caption);
    insert_->bindValue(3, static_cast<int>(subs));
    for (int i = 0; i < columns; ++i)
        insert_->bindValue(4 + i, i < subs ? QVariant(subItems.at(i)) : QVariant());
    if (!insert_->exec()) {
        fail(insert_->lastError());
        settle(false);
        return std::nullopt;
    }
    const qint64 id = insert_->lastInsertId().toLongLong();
    insert_->finish();
    // The row is shown or answered once we return: committed by then.
    if (!settle(true))
        return std::nullopt;
    return id;
}

QSqlQuery* HistoryStore::prepared(const QString& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return &it.value();
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        fail(query.lastError());
        return nullptr;
    }
    return &statements_.insert(sql, std::move(query)).value();
}

bool HistoryStore::write(const QString& sql, const QVariantList& values, Commit commit) {
    if (!open_) {
        lastError_ = QStringLiteral("the history is not open");
        return false;
    }
    QSqlQuery* query = prepared(sql);
    if (!query || (commit == Commit::Batched && !openBatch()))
        return commit == Commit::Now ? settle(false) : false;
    for (qsizetype i = 0; i < values.size(); ++i)
        query->bindValue(static_cast<int>(i), values.at(i));
    const bool ok = query->exec();
    if (!ok)
        fail(query->lastError());
    query->finish();
    if (commit == Commit::Now)
        return settle(ok);
    if (!ok) // the rows before it are kept if the transaction still stands
        return settle(false);
    if (++batchRows_ >= BatchRows)
        return commitBatch();
    return true;
}

bool HistoryStore::openBatch() {
    if (batchOpen_)
        return true;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) {
        fail(db.lastError());
        return false;
    }
    if (!batchTimer_) {
        batchTimer_ = std::make_unique<QTimer>();
        batchTimer_->setSingleShot(true);
        batchTimer_->setInterval(BatchMs);
        QObject::connect(batchTimer_.get(), &QTimer::timeout, [this] { commitBatch(); });
    }
    batchTimer_->start();
    batchOpen_ = true;
    return true;
}

bool HistoryStore::commitBatch() {
    if (!batchOpen_)
        return true;
    batchOpen_ = false;
    batchRows_ = 0;
    if (batchTimer_)
        batchTimer_->stop();
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.commit())
        return true;
    fail(db.lastError());
    db.rollback();
    return false;
}

bool HistoryStore::settle(bool ok) {
    if (ok)
        return commitBatch();
    // The error said is the write's, not the commit's after it.
    const QString why = lastError_;
    const auto failure = lastFailure_;
    commitBatch();
    lastError_ = why;
    lastFailure_ = failure;
    return false;
}

bool HistoryStore::replaceSubItems(qint64 id, const QStringList& subItems) {
    if (!open_) {
        lastError_ = QStringLiteral("the history is not open");
        return false;
    }
    QSqlQuery update(QSqlDatabase::database(connection_, false));
    const int columns = keptSubItems();
    if (!update.prepare(QStringLiteral("UPDATE events SET sub_count = ?, sub1 = ?, sub2 = ?, "
                                       "sub3 = ?, sub4 = ?") +
                        (columns == MaxSubItems ? QStringLiteral(", sub5 = ?") : QString()) +
                        QStringLiteral(" WHERE id = ?"))) {
        fail(update.lastError());
        return false;
    }
    const auto subs = std::min<qsizetype>(subItems.size(), columns);
    update.bindValue(0, static_cast<int>(subs));
    for (int i = 0; i < columns; ++i)
        update.bindValue(1 + i, i < subs ? QVariant(subItems.at(i)) : QVariant());
    update.bindValue(1 + columns, id);
    if (!update.exec()) {
        fail(update.lastError());
        return settle(false);
    }
    return settle(update.numRowsAffected() == 1);
}

int HistoryStore::keptSubItems() const {
    return version_ >= 3 ? MaxSubItems : MaxSubItems - 1;
}

bool HistoryStore::hasMarketColumn() {
    if (!open_ || version_ < 3)
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    const bool found = q.exec(QStringLiteral(
                           "SELECT 1 FROM events WHERE sub_count >= 5 AND sub5 <> '' LIMIT 1")) &&
                       q.next();
    q.finish();
    return found;
}

// The bound is exclusive, so the last id of one page is the key for the next. With ids 1 to 500
// and a limit of 200, Newest gives 500 to 301, then 301 gives 300 to 101.
std::vector<HistoryRow> HistoryStore::newestBefore(qint64 beforeId, int limit) {
    return open_ ? readRows(*newest_, beforeId, limit) : std::vector<HistoryRow>{};
}

std::vector<HistoryRow> HistoryStore::oldestAfter(qint64 afterId, int limit) {
    return open_ ? readRows(*oldest_, afterId, limit) : std::vector<HistoryRow>{};
}

std::vector<HistoryRow> HistoryStore::readRows(QSqlQuery& query, qint64 key, int limit) {
    std::vector<HistoryRow> rows;
    lastError_.clear();
    lastFailure_.reset();
    query.bindValue(0, key);
    query.bindValue(1, limit);
    if (!query.exec()) {
        fail(query.lastError());
        return rows;
    }
    rows.reserve(static_cast<std::size_t>(std::max(limit, 0)));
    while (query.next()) {
        HistoryRow row;
        row.id = query.value(0).toLongLong();
        row.timeMs = query.value(1).toLongLong();
        row.kind = kindFromName(query.value(2).toString()).value_or(RowKind::Notice);
        row.caption = query.value(3).toString();
        const int subs = std::clamp(query.value(4).toInt(), 0, MaxSubItems);
        for (int i = 0; i < subs; ++i)
            row.subItems.append(query.value(5 + i).toString());
        rows.push_back(std::move(row));
    }
    // A damaged page ends next() as the last row would: only the error tells.
    if (query.lastError().isValid()) {
        fail(query.lastError());
        rows.clear();
    }
    // Ends the read transaction so that the WAL can be checkpointed.
    query.finish();
    return rows;
}

bool HistoryStore::forEachOldestFirst(const std::function<bool(const HistoryRow&)>& visit) {
    constexpr int Batch = 1000;
    qint64 after = 0;
    lastError_.clear();
    lastFailure_.reset();
    for (;;) {
        const auto rows = oldestAfter(after, Batch);
        if (!lastError_.isEmpty())
            return false;
        for (const HistoryRow& row : rows)
            if (!visit(row))
                return true;
        if (rows.size() < static_cast<std::size_t>(Batch))
            return true;
        after = rows.back().id;
    }
}

bool HistoryStore::clear() {
    return open_ && settle(exec(QStringLiteral("DELETE FROM events")));
}

std::optional<qint64> HistoryStore::count() {
    if (!open_)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM events")) || !q.next()) {
        fail(q.lastError());
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

} // namespace tw::history
