// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the history benchmarks share: a work folder, the process's resident
// memory, and stores of a given size made once each with one bulk transaction.

#include "HistoryStore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>

namespace tw::bench {

inline QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

inline double rssMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The cells of one whale-window summary row, as the list shows them.
inline const QStringList& summaryCells() {
    static const QStringList cells{QStringLiteral("00:00:21"), QStringLiteral("1,250,000.00"),
                                   QStringLiteral("400,000.00"), QStringLiteral("Bullish")};
    return cells;
}

// A store holding `rows` summary rows; empty when it cannot be made.
inline QString storeWithRows(qint64 rows) {
    static std::map<qint64, QString> made;
    if (auto it = made.find(rows); it != made.end())
        return it->second;
    const QString path = workDir().filePath(QStringLiteral("store-%1.sqlite").arg(rows));
    {
        history::HistoryStore store; // creates the schema
        if (store.open(path))
            return {};
    }
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO events (time_ms, kind, caption, sub_count, sub1, sub2, "
                           "sub3, sub4) VALUES (?, 'summary', ?, 4, ?, ?, ?, ?)"));
        for (qint64 i = 0; i < rows; ++i) {
            q.bindValue(0, 1'765'800'000'000 + i * 1000);
            q.bindValue(1, QStringLiteral("15/12/2025 12:00:00"));
            for (int s = 0; s < 4; ++s)
                q.bindValue(2 + s, summaryCells().at(s));
            q.exec();
        }
        q.finish();
        db.commit();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    made[rows] = path;
    return path;
}

} // namespace tw::bench
