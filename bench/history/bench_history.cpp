// A history row is written on the trade path, so one committed insert must
// stay cheap; and opening a large store with its first page must cost about
// what an empty one costs, in time and in memory.

#include "HistoryStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

using tw::history::HistoryStore;
using tw::history::RowKind;

namespace {

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

double rssMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

const QStringList SummaryCells{QStringLiteral("00:00:21"), QStringLiteral("1,250,000.00"),
                               QStringLiteral("400,000.00"), QStringLiteral("Bullish")};

// A store of the given size, made once per size with one bulk transaction.
QString storeWithRows(qint64 rows) {
    static std::map<qint64, QString> made;
    if (auto it = made.find(rows); it != made.end())
        return it->second;
    const QString path = workDir().filePath(QStringLiteral("store-%1.sqlite").arg(rows));
    {
        HistoryStore store;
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
                q.bindValue(2 + s, SummaryCells.at(s));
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

void BM_InsertRow(benchmark::State& state) {
    HistoryStore store;
    if (auto error = store.open(workDir().filePath(QStringLiteral("insert.sqlite")))) {
        state.SkipWithError(qPrintable(error->reason));
        return;
    }
    const QString caption = QStringLiteral("15/12/2025 12:00:00");
    qint64 t = 1'765'800'000'000;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.append(t++, caption, SummaryCells, RowKind::Summary));
}

void BM_OpenAndFirstPage(benchmark::State& state) {
    const QString path = storeWithRows(state.range(0));
    if (path.isEmpty()) {
        state.SkipWithError("cannot make the store");
        return;
    }
    const double rssBefore = rssMiB();
    double rssOpen = 0;
    for (auto _ : state) {
        HistoryStore store;
        if (store.open(path)) {
            state.SkipWithError("cannot open the store");
            return;
        }
        // The list's first page, as the window fetches it.
        benchmark::DoNotOptimize(store.newestBefore(HistoryStore::Newest, 200).size());
        rssOpen = std::max(rssOpen, rssMiB());
    }
    state.counters["rss_growth_MiB"] = rssOpen - rssBefore;
    state.counters["file_MiB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_InsertRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndFirstPage)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
