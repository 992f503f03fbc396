// SPDX-License-Identifier: GPL-3.0-or-later
// The chart's part of the store: a store of the first version comes up to
// date with its rows intact, the last day of prices, whales and liquidations
// is kept and older ones dropped, the whale windows keep their price context, and the
// export adds the context as trailing columns only when there is some. Prices,
// whales and liquidations wait in a batch that every shown row, a full batch,
// its timer and a clean stop commit.

#include "ChartHistory.h"
#include "HistoryExport.h"
#include "HistoryStore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using tw::history::ChartHistory;
using tw::history::HistoryStore;
using tw::history::RowKind;

namespace {

// A whole number of seconds, so Now / 1000 loses nothing where a price row counts in seconds. The
// tests hand this time to the code they check, so the ages below do not depend on the clock.
constexpr std::int64_t Now = 1'700'000'000'000;
constexpr std::int64_t Day = ChartHistory::KeptMs;

// Runs the statements over a connection of its own, without the store's code. A failing QVERIFY
// leaves just this helper; the calling test goes on, with the failure noted.
void runSql(const QString& path, const QStringList& statements) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "writer");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection that is removed by name, hence
    // the block above that ends both first.
    QSqlDatabase::removeDatabase("writer");
}

// A store as the first version wrote it, with one summary row.
void writeFirstVersion(const QString& path) {
    // The version of 1 is what makes a later opening bring the file up to date. The table of rows
    // is the one table here: none for prices, whales, liquidations or windows. The row's id of 1
    // is the one firstVersionComesUpToDate hangs a window on.
    runSql(path, {"CREATE TABLE events (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL,"
                  " kind TEXT NOT NULL, caption TEXT, sub_count INTEGER NOT NULL,"
                  " sub1 TEXT, sub2 TEXT, sub3 TEXT, sub4 TEXT)",
                  "INSERT INTO events VALUES (1, 1000, 'summary', '01/01/2026 10:00:00', 4,"
                  " '00:00:11', '150000.00', '0.00', 'Bullish')",
                  "PRAGMA user_version = 1",
                  QStringLiteral("PRAGMA application_id = %1").arg(HistoryStore::ApplicationId)});
}

// Splits at every line feed and comma and knows no quoting, so it suits just those exports whose
// cells hold neither: "150000.00" here, not "150,000.00". Trimming takes the CR off each line;
// empty cells at the end survive it, as their commas stay.
QList<QStringList> csvRows(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            rows << QString::fromUtf8(line.trimmed()).split(u',');
    return rows;
}

// The chart's rows another connection sees: the committed ones.
int committedChartRows(const QString& path) {
    // Stays at -1 when the file cannot be opened or queried, so a failed read is not taken for the
    // 0 rows a test may expect.
    int rows = -1;
    {
        // A connection of its own matters: over the store's connection, rows not committed yet
        // would be counted too.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "reader");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // One statement for the three counts, so all of them see the same state of the file.
            if (q.exec("SELECT (SELECT count(*) FROM whales) + (SELECT count(*) FROM price_seconds)"
                       " + (SELECT count(*) FROM liquidations)") &&
                q.next())
                rows = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("reader");
    return rows;
}

// What ends a batch.
enum class BatchEnd { RowShown, TextsReplaced, WindowKept, ListCleared, FullBatch, Timer, Close };

} // namespace

// All tests share one folder, so each test, and each data row that makes a store, picks a file
// name of its own; a name used twice would bring in the rows of an earlier run.
class TestChartHistory : public QObject {
    Q_OBJECT
private slots:
    // The read-only opening has to come first: once the store has been opened for writing, the
    // file is no longer of the first version and there is nothing old left to read.
    void firstVersionComesUpToDate() {
        const QString file = dir_.filePath("v1.sqlite");
        writeFirstVersion(file);
        {
            // Read-only beside a running window: readable, nothing changed.
            HistoryStore reader;
            // open() gives back an error or nothing, so the negation means that it opened.
            QVERIFY(!reader.open(file, HistoryStore::Mode::ReadOnly));
            QCOMPARE(reader.count(), std::optional<qint64>(1));
            // The old file has no windows to look up, and the answer must be a plain no.
            QVERIFY(!ChartHistory(reader).hasWindows());
        }
        HistoryStore store;
        const auto error = store.open(file);
        QVERIFY2(!error, error ? qPrintable(error->reason) : "");
        // Newest is the upper bound to start from. The limit of 10 leaves room for more than the
        // one row expected, so a row doubled on the way would show.
        const auto rows = store.newestBefore(HistoryStore::Newest, 10);
        QCOMPARE(rows.size(), std::size_t{1});
        QCOMPARE(rows.front().subItems.value(3), QStringLiteral("Bullish"));
        ChartHistory chart(store);
        // One row for each kind of data the first version had no table for; each call fails if
        // bringing the file up to date left its table out.
        QVERIFY(chart.addSecond("bitmex:XBTUSD", {Now / 1000, 1, 2, 1, 2}));
        QVERIFY(chart.addWindow({1, Now - 11'000, Now, "Bullish", 150'000, 0, 100.0, 101.0, {}}));
        QVERIFY2(chart.addLiquidation({Now, "bitmex:XBTUSD", true, 2e5, 1.5}),
                 qPrintable(chart.lastError()));
        // Asks over the store's own connection, while the store is still open, which version the
        // file now carries.
        QSqlQuery q(QSqlDatabase::database(store.connectionName()));
        QVERIFY(q.exec("PRAGMA user_version") && q.next());
        QCOMPARE(q.value(0).toInt(), HistoryStore::SchemaVersion);
    }

    // Ages count back from Now. An age of exactly Day is still kept, so the border belongs to the
    // kept side; the next row lies a whole second beyond it, the step in which prices are stored.
    void keepsTheLastDay_data() {
        QTest::addColumn<std::int64_t>("ageMs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("now") << std::int64_t{0} << true;
        QTest::newRow("a day old") << Day << true;
        QTest::newRow("a second older than a day") << Day + 1000 << false;
        QTest::newRow("a week old") << 7 * Day << false;
    }
    void keepsTheLastDay() {
        QFETCH(std::int64_t, ageMs);
        QFETCH(bool, kept);
        // The age in the name gives each data row a fresh store, so the counts below are those of
        // one age.
        const QString file = dir_.filePath(QStringLiteral("day-%1.sqlite").arg(ageMs));
        {
            HistoryStore store;
            QVERIFY(!store.open(file));
            ChartHistory chart(store);
            const std::int64_t at = Now - ageMs;
            QVERIFY(chart.addSecond("bitmex:XBTUSD", {at / 1000, 10, 12, 11, 10.5}));
            QVERIFY(chart.addWhale({at, "bitmex:XBTUSD", false, 2e6, 11, 3}));
            QVERIFY(chart.addLiquidation({at, "binance:BTCUSDT", false, 3e5, 11.5}));
            // One millisecond after the first, to give the two an order. It does not change sides:
            // at an age of Day + 1000 this one is Day + 999 old and is dropped as well.
            QVERIFY(chart.addLiquidation({at + 1, "bitmex:XBTUSD", true, 4e5, 10.5}));
            // Pruning takes the present as an argument, and the rows are written before it, so
            // even the one a week old is there to be dropped.
            QVERIFY(chart.prune(Now));
        }
        HistoryStore store; // after a restart
        QVERIFY(!store.open(file));
        ChartHistory chart(store);
        QList<ChartHistory::Second> seconds;
        QList<ChartHistory::Whale> whales;
        QList<ChartHistory::Liquidation> liquidations;
        // Reading starts a second before the oldest age of the data, 7 * Day, so a row that
        // pruning left behind would be found and counted.
        QVERIFY(chart.forEachSecond("bitmex:XBTUSD", Now - 7 * Day - 1000,
                                    [&](const ChartHistory::Second& s) { seconds << s; }));
        QVERIFY(chart.forEachWhale(Now - 7 * Day - 1000,
                                   [&](const ChartHistory::Whale& w) { whales << w; }));
        QVERIFY(chart.forEachLiquidation(
            Now - 7 * Day - 1000, [&](const ChartHistory::Liquidation& l) { liquidations << l; }));
        QCOMPARE(seconds.size(), kept ? 1 : 0);
        QCOMPARE(whales.size(), kept ? 1 : 0);
        QCOMPARE(liquidations.size(), kept ? 2 : 0);
        // Nothing is left to look at for a dropped age, and front() or [0] on an empty list would
        // abort the program.
        if (!kept)
            return;
        QCOMPARE(seconds.front().high, 12.0);
        QCOMPARE(seconds.front().close, 10.5);
        QCOMPARE(whales.front().buy, false);
        QCOMPARE(whales.front().fills, 3u);
        // Oldest first, every field back as written.
        QCOMPARE(liquidations[0].timeMs, Now - ageMs);
        QCOMPARE(liquidations[0].market, QStringLiteral("binance:BTCUSDT"));
        QVERIFY(!liquidations[0].longs);
        QCOMPARE(liquidations[0].usd, 3e5);
        QCOMPARE(liquidations[0].price, 11.5);
        QVERIFY(liquidations[1].longs);
        QCOMPARE(liquidations[1].market, QStringLiteral("bitmex:XBTUSD"));
        // Another market's prices are its own.
        int others = 0;
        // This market has a liquidation in the store but no price, and the search starts at time
        // 0, so any row found would be one of bitmex:XBTUSD.
        QVERIFY(chart.forEachSecond("binance:BTCUSDT", 0, [&](const auto&) { ++others; }));
        QCOMPARE(others, 0);
    }

    void windowsKeepTheirContext() {
        const QString file = dir_.filePath("windows.sqlite");
        HistoryStore store;
        QVERIFY(!store.open(file));
        // A window is kept under the id of its summary row, so the row has to be appended first.
        const qint64 first =
            *store.append(Now, "a", {"00:00:11", "1.00", "2.00", "Bearish"}, RowKind::Summary);
        const qint64 second = *store.append(Now, "b", {"x"}, RowKind::Notice);
        ChartHistory chart(store);
        QVERIFY(chart.addWindow({first, Now - 11'000, Now, "Bearish", 1, 2, 100.0, 99.0, {}}));
        // The price after the window is left empty above and filled in later, by the same id.
        QVERIFY(chart.setPriceAfter(first, 98.5));
        // The ids asked for run from the summary to the notice; the notice has no window, so one
        // entry comes back, not two.
        const auto windows = chart.windowsOf(first, second);
        QCOMPARE(windows.size(), 1);
        const ChartHistory::Window& w = windows.value(first);
        QCOMPARE(w.openMs, Now - 11'000);
        QCOMPARE(w.word, QStringLiteral("Bearish"));
        QCOMPARE(w.priceOpen, std::optional<double>(100.0));
        QCOMPARE(w.priceAfter, std::optional<double>(98.5));
        int recent = 0;
        // The window opened at Now - 11,000, before the bound of Now - 1, and is still visited, so
        // the bound is not held against its opening.
        QVERIFY(chart.forEachWindow(Now - 1, [&](const auto&) { ++recent; }));
        QCOMPARE(recent, 1);
        QVERIFY(chart.clearWindows());
        QVERIFY(!chart.hasWindows());
    }

    void exportAddsContextColumnsAtTheEnd() {
        const QString file = dir_.filePath("export.sqlite");
        HistoryStore store;
        QVERIFY(!store.open(file));
        const qint64 summary =
            *store.append(Now, "01/01/2026 10:00:11", {"00:00:11", "150000.00", "0.00", "Bullish"},
                          RowKind::Summary);
        store.append(Now + 1, "01/01/2026 10:00:12", {"note"}, RowKind::Notice);
        const QString plain = dir_.filePath("plain.csv");
        // Exported before any window exists: the header and the rows keep to six columns. This
        // file is also what the second export is compared with.
        QVERIFY(tw::history::exportHistory(store, plain).ok);
        QCOMPARE(csvRows(plain).front(), tw::history::exportHeader());
        QCOMPARE(csvRows(plain).at(1).size(), 6);

        ChartHistory chart(store);
        // Opened at 200, closed at 201 and at 199 some time after; the round numbers make the
        // percentages below exact.
        QVERIFY(chart.addWindow(
            {summary, Now - 11'000, Now, "Bullish", 150'000, 0, 200.0, 201.0, 199.0}));
        const QString withContext = dir_.filePath("context.csv");
        QVERIFY(tw::history::exportHistory(store, withContext).ok);
        const auto rows = csvRows(withContext);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).mid(0, 6), tw::history::exportHeader());
        QCOMPARE(rows.at(0).mid(6), tw::history::contextHeader());
        QCOMPARE(rows.at(1).mid(0, 6), csvRows(plain).at(1));
        // Both changes are in percent of the opening price: (201 - 200) / 200 is 0.5000 and (199 -
        // 200) / 200 is -0.5000. Taken from the close, the second would be about -0.9950.
        QCOMPARE(rows.at(1).mid(6), (QStringList{"200", "201", "199", "0.5000", "-0.5000"}));
        QCOMPARE(rows.at(2).mid(0, 6), csvRows(plain).at(2));
        // The notice has no window, but gets five empty cells so that every record has as many as
        // the header.
        QCOMPARE(rows.at(2).mid(6), (QStringList{"", "", "", "", ""}));
    }

    void batchIsCommittedBeforeAnyoneIsTold_data() {
        QTest::addColumn<BatchEnd>("end");
        QTest::newRow("a row shown") << BatchEnd::RowShown;
        QTest::newRow("a cascade's texts replaced") << BatchEnd::TextsReplaced;
        QTest::newRow("a summary's window kept") << BatchEnd::WindowKept;
        QTest::newRow("the list cleared") << BatchEnd::ListCleared;
        QTest::newRow("a full batch") << BatchEnd::FullBatch;
        QTest::newRow("its timer") << BatchEnd::Timer;
        QTest::newRow("a clean stop") << BatchEnd::Close;
    }
    // Fills a batch, makes sure that another connection sees none of it, ends it in the way the
    // data row names, and then expects nothing waiting and every row committed.
    void batchIsCommittedBeforeAnyoneIsTold() {
        QFETCH(BatchEnd, end);
        const QString file = dir_.filePath(QStringLiteral("batch-%1.sqlite").arg(int(end)));
        HistoryStore store;
        QVERIFY(!store.open(file));
        ChartHistory chart(store);
        // Appended before the batch is filled, since a shown row commits what is waiting. Its id
        // serves the cases that replace texts and keep a window.
        const auto row =
            store.append(Now, "15/12/2025 12:00:00", {"Long liquidated"}, RowKind::Liquidation);
        QVERIFY(row);
        // One short of full, as the row that makes it full is the one that commits. The other
        // cases need just one row of each kind.
        const int rows = end == BatchEnd::FullBatch ? HistoryStore::BatchRows - 1 : 3;
        for (int i = 0; i < rows; ++i) {
            const std::int64_t t = Now + i;
            // Whale, price and liquidation take turns, so the three kinds go into one batch and
            // are counted together.
            const bool ok = i % 3 == 0   ? chart.addWhale({t, "bitmex:XBTUSD", true, 2e5, 9, 2})
                            : i % 3 == 1 ? chart.addSecond("bitmex:XBTUSD", {t, 1, 2, 1, 2})
                                         : chart.addLiquidation({t, "bitmex:XBTUSD", true, 2e5, 9});
            QVERIFY2(ok, qPrintable(chart.lastError()));
        }
        // Nobody has been told about these yet: one commit for all of them.
        QCOMPARE(store.batchedRows(), rows);
        QCOMPARE(committedChartRows(file), 0);

        int expected = rows;
        switch (end) {
        case BatchEnd::RowShown:
            QVERIFY(store.append(Now + 10, "15/12/2025 12:00:10", {"note"}, RowKind::Notice));
            break;
        case BatchEnd::TextsReplaced:
            QVERIFY(store.replaceSubItems(*row, {"Longs liquidated: 2 orders"}));
            break;
        case BatchEnd::WindowKept:
            QVERIFY(chart.addWindow({*row, Now - 11'000, Now, "Bullish", 1, 0, {}, {}, {}}));
            break;
        case BatchEnd::ListCleared:
            // Clears the list of shown rows; the chart's rows are no part of it, so the three that
            // were waiting are committed and stay.
            QVERIFY(store.clear());
            break;
        case BatchEnd::FullBatch:
            // With BatchRows - 1 rows waiting, this one fills the batch and is committed along
            // with them.
            QVERIFY(chart.addWhale({Now, "bitmex:XBTUSD", false, 3e5, 9, 1}));
            expected = HistoryStore::BatchRows;
            break;
        // The waiting macro runs the event loop, without which the timer could not fire, and looks
        // into the file again and again until the rows are there.
        case BatchEnd::Timer:
            // On the event loop, no later than the batch's age allows (and a margin).
            QTRY_COMPARE_WITH_TIMEOUT(committedChartRows(file), rows, 10 * HistoryStore::BatchMs);
            break;
        case BatchEnd::Close:
            // The store object outlives its closing, so batchedRows() can still be asked below.
            store.close();
            break;
        }
        // Both checks are needed: an empty batch alone could also mean that its rows were thrown
        // away.
        QCOMPARE(store.batchedRows(), 0);
        QCOMPARE(committedChartRows(file), expected);
    }

private:
    QTemporaryDir dir_;
};

// No display is needed, but the application object this creates is: the batch's timer runs on its
// event loop.
QTEST_GUILESS_MAIN(TestChartHistory)
#include "tst_chart_history.moc"
