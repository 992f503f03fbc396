// SPDX-License-Identifier: GPL-3.0-or-later
#include "DamagedStore.h"
#include "HistoryStore.h"
#include "SmallDisk.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using tw::history::HistoryRow;
using tw::history::HistoryStore;
using tw::history::RowKind;
using tw::test::DamagedPage;
using tw::test::SmallDisk;
using tw::test::writeManyPageStore;

namespace {

// One row to store and expect back. appendSamples hands the four fields to append, and compare
// checks them against a row that was read. There is no id here, because append hands one out.
struct Sample {
    qint64 timeMs;
    QString caption;
    QStringList subItems;
    RowKind kind;
};

// Rows as the list shows them: a null sub-item is an empty cell, and a
// summary without a sentiment word has three sub-items, not four.
const std::vector<Sample>& samples() {
    // Built once, oldest first, and shared by the tests that use samples().size() as the expected
    // count. Several tests read the rows back with a limit of 100, so a longer table would need a
    // higher limit there. The texts include a trailing space, null cells, quotes, a CRLF,
    // non-ASCII letters and an empty caption without sub-items, which must come back unchanged.
    static const std::vector<Sample> rows{
        {1'765'800'000'123,
         "Socket",
         {"listening", "for alerts ", "on port 80"},
         RowKind::Listener},
        {1'765'800'001'000,
         "Socket error",
         {QString(), QString(), "Unable to listen on port 80"},
         RowKind::Listener},
        {1'765'800'002'500,
         "15/12/2025 12:00:02",
         {"00:00:21", "1,250,000.00", "400,000.00"},
         RowKind::Summary},
        {1'765'800'003'999,
         "15/12/2025 12:00:03",
         {"00:00:11", "400,000.00", "1,250,000.00", "Extremely Bearish"},
         RowKind::Summary},
        {1'765'800'004'000, "Disconnected...", {"...", "...", "...", "..."}, RowKind::Disconnect},
        {1'765'800'005'000,
         "15/12/2025 12:00:05",
         {"TradingView", "Signal", "LONG", "Breakout, \"strong\"\r\nnext ü €"},
         RowKind::Signal},
        {1'765'800'006'000, "", {}, RowKind::Notice},
        {1'765'800'007'000,
         "15/12/2025 12:00:07",
         {"Longs liquidated: 14 orders, 3.2 M USD in 6 s", "$3,200,000", "36,285.00"},
         RowKind::Liquidation},
    };
    return rows;
}

// The store must already be open for writing. A failed QVERIFY2 returns from this helper only: the
// failure is recorded, but the calling test goes on with fewer rows.
void appendSamples(HistoryStore& store) {
    for (const Sample& s : samples())
        QVERIFY2(store.append(s.timeMs, s.caption, s.subItems, s.kind),
                 qPrintable(store.lastError()));
}

// Qt treats a null QString and an empty one as equal, so a null sub-item may come back as an empty
// text and still match. The number of sub-items has to agree exactly.
void compare(const HistoryRow& row, const Sample& s) {
    QCOMPARE(row.timeMs, s.timeMs);
    QCOMPARE(row.caption, s.caption);
    QCOMPARE(row.subItems, s.subItems);
    QCOMPARE(row.subItems.size(), s.subItems.size());
    QCOMPARE(int(row.kind), int(s.kind));
}

// Reads without the Text flag, so line endings are compared as they are on disk. A file that
// cannot be opened gives a marker text and is not mistaken for an empty one.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Another program's SQLite file, or ours from a later version.
void writeSqlite(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("writer");
    {
        // The inner block ends the life of db and q before removeDatabase runs. Qt warns that a
        // connection is still in use if a handle to it is left at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // One exec for each statement, since Qt's SQLite driver refuses several statements in one
        // call.
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Root ignores file modes; the immutable attribute holds even for root.
bool makeUnwritable(const QString& path) {
    // QProcess::execute returns the exit code, or a negative number if the program cannot be
    // started or crashes. Without chattr, or on a file system without the attribute, the result is
    // therefore false and the caller skips its test.
    if (geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    return QFile::setPermissions(path, QFile::ReadOwner);
}

// Undoes makeUnwritable. It has to run before the temporary folder is removed, since an immutable
// file cannot be deleted.
void makeWritable(const QString& path) {
    // The attribute goes first: while it is set, even root cannot change the file's mode.
    if (geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The state a file is put in before refusedFilesKeepTheirBytes opens it. The values travel through
// the data table as int, which Qt Test can store without registering a type, and are cast back in
// the test.
enum class Setup {
    Locked,
    Unwritable,
    Garbage,
    TextFile,
    NewerSchema,
    OtherProgram,
    OtherProgramEmpty,
    DamagedNewest
};

} // namespace

// Qt Test runs the private slots in the order declared here and calls a _data slot to fill the
// table of the test with the same name. The tests share one folder but not their files: each has
// its own file name, and the table-driven ones use the row's tag.
class TestHistoryStore : public QObject {
    Q_OBJECT

private slots:
    void restartKeepsRows();
    void grownCascadeReplacesItsTexts();
    void everyRowIsCommittedAtOnce();
    void pagesAreNewestFirstAtAnyDepth();
    void clearSurvivesRestart();
    void newFileCarriesSchemaVersion();
    void refusedFilesKeepTheirBytes_data();
    void refusedFilesKeepTheirBytes();
    void lockOfAnEndedProcessIsTakenOver();
    void staleLockIsTakenOver_data();
    void staleLockIsTakenOver();
    void damagedPageFailsTheRead();
    void fullDiskIsSaidInWords();
    void lockIsReleasedOnClose();
    void closeLeavesTheFileWhole();
    void nameThatLostItsBytesIsRefused();
    void readOnlyNeverWrites();

private:
    // Lives as long as the test object and removes the folder with its files at the end.
    QTemporaryDir dir_;
    // Only builds the path and creates nothing. The name may contain subfolders.
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
};

void TestHistoryStore::restartKeepsRows() {
    const QString file = path("restart.sqlite");
    {
        // The inner scope destroys this store before the second one opens the file, so the rows
        // compared below can only come from disk.
        HistoryStore first;
        // open returns an optional error, so an empty result means success and the negation reads
        // as "opened".
        QVERIFY(!first.open(file));
        appendSamples(first);
    }
    HistoryStore second;
    const auto error = second.open(file);
    QVERIFY2(!error, error ? qPrintable(error->reason) : "");
    const auto rows = second.newestBefore(HistoryStore::Newest, 100);
    // Must come before the loop: a wrong count ends the test here, which keeps the indexes below
    // in range.
    QCOMPARE(rows.size(), samples().size());
    // The store returns the newest row first while samples() is oldest first, so one index runs
    // backwards. With 8 samples, rows[0] is compared with samples()[7] and rows[7] with
    // samples()[0].
    for (std::size_t i = 0; i < rows.size(); ++i)
        compare(rows[i], samples()[samples().size() - 1 - i]);
    // Ids grow with each append. Paging relies on this, since it uses the id of a page's last row
    // as its cursor.
    QVERIFY(rows.front().id > rows.back().id);
}

// Only that row's texts change, and the change outlives a restart.
void TestHistoryStore::grownCascadeReplacesItsTexts() {
    const QString file = path("cascade.sqlite");
    const QStringList grown{"Longs liquidated: 2 orders, 500 K USD in 1 s", "$500,000",
                            "36,000.00"};
    {
        HistoryStore store;
        QVERIFY(!store.open(file));
        // append returns an optional id, empty on failure. The id is what replaceSubItems needs to
        // find the row again.
        const auto cascade = store.append(1, "a", {"Long liquidated", "$250,000", "36,100.00"},
                                          RowKind::Liquidation);
        QVERIFY(cascade);
        QVERIFY(store.append(2, "b", {"note"}, RowKind::Notice));
        QVERIFY2(store.replaceSubItems(*cascade, grown), qPrintable(store.lastError()));
        // Only two rows exist, so this id matches none. An update that changes nothing has to be
        // reported as a failure.
        QVERIFY(!store.replaceSubItems(*cascade + 100, grown));
    }
    HistoryStore again;
    QVERIFY(!again.open(file));
    const auto rows = again.newestBefore(HistoryStore::Newest, 10);
    QCOMPARE(rows.size(), std::size_t(2));
    // Row "b" was appended last and so comes first. Its text shows that the replacement did not
    // touch its neighbour.
    QCOMPARE(rows[0].subItems, QStringList{"note"});
    QCOMPARE(rows[1].subItems, grown);
    QCOMPARE(rows[1].caption, QStringLiteral("a"));
    QCOMPARE(int(rows[1].kind), int(RowKind::Liquidation));
}

void TestHistoryStore::everyRowIsCommittedAtOnce() {
    // A second connection sees each row as soon as append returns, so a kill
    // right after loses nothing.
    const QString file = path("commit.sqlite");
    HistoryStore store;
    QVERIFY(!store.open(file));
    QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "reader");
    reader.setDatabaseName(file);
    QVERIFY(reader.open());
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(store.append(i, "row", {}, RowKind::Notice));
        // A new query in each round reads the current state of the file. After the second append,
        // for example, the count has to be 2.
        QSqlQuery q(reader);
        QVERIFY(q.exec("SELECT count(*) FROM events") && q.next());
        QCOMPARE(q.value(0).toInt(), i);
    }
    QSqlQuery mode(reader);
    QVERIFY(mode.exec("PRAGMA journal_mode") && mode.next());
    QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
    mode.finish();
    // Assigning an empty handle gives up the reference to the connection, which has to happen
    // before removeDatabase.
    reader = {};
    QSqlDatabase::removeDatabase("reader");
}

void TestHistoryStore::pagesAreNewestFirstAtAnyDepth() {
    HistoryStore store;
    QVERIFY(!store.open(path("pages.sqlite")));
    constexpr int Rows = 1000;
    for (int i = 0; i < Rows; ++i)
        QVERIFY(store.append(i, QString::number(i), {"a"}, RowKind::Summary));
    QCOMPARE(store.count(), std::optional<qint64>(Rows));

    // Captions are the numbers 0 to 999 in order of insertion, so reading newest first has to
    // count down from 999.
    int expected = Rows - 1;
    qint64 cursor = HistoryStore::Newest;
    for (;;) {
        // The cursor is exclusive: the page starts below that id. 1000 rows make seven pages of
        // 128 and one of 104, and the ninth call returns an empty page that ends the loop.
        const auto page = store.newestBefore(cursor, 128);
        if (page.empty())
            break;
        for (const HistoryRow& row : page)
            QCOMPARE(row.caption, QString::number(expected--));
        cursor = page.back().id;
    }
    // Counting down past 0 leaves -1, which proves that the 1000 rows came exactly once, with no
    // gap or repeat at a page border.
    QCOMPARE(expected, -1);

    expected = 0;
    // Ids are above 0, so an exclusive cursor of 0 starts at the oldest row. Pages of 300 give
    // three full ones, one of 100 and then an empty one.
    cursor = 0;
    for (auto page = store.oldestAfter(cursor, 300); !page.empty();
         page = store.oldestAfter(cursor, 300)) {
        for (const HistoryRow& row : page)
            QCOMPARE(row.caption, QString::number(expected++));
        cursor = page.back().id;
    }
    QCOMPARE(expected, Rows);
}

void TestHistoryStore::clearSurvivesRestart() {
    const QString file = path("clear.sqlite");
    {
        HistoryStore store;
        QVERIFY(!store.open(file));
        appendSamples(store);
        QVERIFY(store.clear());
        QVERIFY(store.newestBefore(HistoryStore::Newest, 10).empty());
    }
    {
        HistoryStore store;
        QVERIFY(!store.open(file));
        // A count of 0 differs from an empty optional, so a count that failed would not pass here.
        QCOMPARE(store.count(), std::optional<qint64>(0));
        QVERIFY(store.append(42, "after", {"x"}, RowKind::Notice));
    }
    HistoryStore store;
    QVERIFY(!store.open(file));
    const auto rows = store.newestBefore(HistoryStore::Newest, 10);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows.front().caption, QStringLiteral("after"));
}

void TestHistoryStore::newFileCarriesSchemaVersion() {
    // Neither folder exists yet, so open has to create both.
    const QString file = path("nested/folder/version.sqlite");
    {
        HistoryStore store;
        QVERIFY(!store.open(file));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "version");
    db.setDatabaseName(file);
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("PRAGMA user_version") && q.next());
    QCOMPARE(q.value(0).toInt(), HistoryStore::SchemaVersion);
    QVERIFY(q.exec("PRAGMA application_id") && q.next());
    QCOMPARE(q.value(0).toInt(), HistoryStore::ApplicationId);
    q.finish();
    db = {};
    QSqlDatabase::removeDatabase("version");
}

void TestHistoryStore::refusedFilesKeepTheirBytes_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("failure");
    // A part of the message that has to appear in it, not the whole text.
    QTest::addColumn<QString>("reasonHas");
    QTest::newRow("locked by a running instance")
        << int(Setup::Locked) << int(HistoryStore::Failure::Locked)
        << "in use by another Tidewatch";
    QTest::newRow("read-only") << int(Setup::Unwritable) << int(HistoryStore::Failure::NoPermission)
                               << "is read-only";
    QTest::newRow("garbage bytes")
        << int(Setup::Garbage) << int(HistoryStore::Failure::NotHistory) << "is not a SQLite file";
    QTest::newRow("text file") << int(Setup::TextFile) << int(HistoryStore::Failure::NotHistory)
                               << "is not a SQLite file";
    QTest::newRow("newer schema") << int(Setup::NewerSchema)
                                  << int(HistoryStore::Failure::NewerSchema) << "newer Tidewatch";
    QTest::newRow("another program's database")
        << int(Setup::OtherProgram) << int(HistoryStore::Failure::NotHistory) << "another program";
    QTest::newRow("another program's empty database")
        << int(Setup::OtherProgramEmpty) << int(HistoryStore::Failure::NotHistory)
        << "another program";
    QTest::newRow("damaged newest page")
        << int(Setup::DamagedNewest) << int(HistoryStore::Failure::Damaged) << "is damaged";
}

void TestHistoryStore::refusedFilesKeepTheirBytes() {
    QFETCH(int, setup);
    QFETCH(int, failure);
    QFETCH(QString, reasonHas);
    const QString file = path(QTest::currentDataTag());

    // Declared outside the switch so that it lives to the end of the test. Inside the case it
    // would be destroyed and its lock released before the second open.
    HistoryStore holder; // the other running instance
    switch (Setup(setup)) {
    case Setup::Locked:
        QVERIFY(!holder.open(file));
        appendSamples(holder);
        break;
    case Setup::Unwritable: {
        {
            // Closed before the file is made unwritable, so that the missing permission is the
            // reason for the refusal and not a lock.
            HistoryStore earlier;
            QVERIFY(!earlier.open(file));
            appendSamples(earlier);
        }
        if (!makeUnwritable(file))
            QSKIP("cannot make a file unwritable here");
        break;
    }
    case Setup::Garbage: {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes(8192, '\0');
        // A repeating pattern that starts 0, 138, 25 and so does not begin with SQLite's header
        // text.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        f.write(bytes);
        break;
    }
    case Setup::TextFile: {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[default]\nautoconnect=1\n");
        break;
    }
    case Setup::NewerSchema:
        // Carries the store's own application id, so that only the version, one above the current
        // one, speaks against the file.
        writeSqlite(file,
                    {"PRAGMA application_id = " + QString::number(HistoryStore::ApplicationId),
                     "CREATE TABLE events (id INTEGER PRIMARY KEY, what TEXT)",
                     "INSERT INTO events (what) VALUES ('from the future')",
                     "PRAGMA user_version = " + QString::number(HistoryStore::SchemaVersion + 1)});
        break;
    case Setup::OtherProgram:
        // No application id is set, so it stays 0, and the only table is a foreign one.
        writeSqlite(file, {"CREATE TABLE notes (body TEXT)", "INSERT INTO notes VALUES ('mine')"});
        break;
    case Setup::OtherProgramEmpty: // its own id, no tables yet
        writeSqlite(file, {"PRAGMA application_id = 1234", "PRAGMA user_version = 7"});
        break;
    case Setup::DamagedNewest:
        writeManyPageStore(file, DamagedPage::Newest);
        break;
    }

    // Taken after the setup and before the open, so that a change made by the open itself shows
    // up.
    const QByteArray before = bytesOf(file);
    QVERIFY(!before.isEmpty());
    HistoryStore store;
    const auto error = store.open(file);
    const QByteArray after = bytesOf(file);
    // Done before the first check below, because a failed check returns from the test and would
    // leave a file that cannot be removed.
    if (Setup(setup) == Setup::Unwritable)
        makeWritable(file);

    QVERIFY(error.has_value());
    QCOMPARE(int(error->failure), failure);
    QVERIFY2(error->reason.contains(reasonHas), qPrintable(error->reason));
    QVERIFY(!store.isOpen());
    // A store whose open was refused must reject rows and not pretend to have kept them.
    QVERIFY(!store.append(1, "lost", {}, RowKind::Notice));
    QCOMPARE(after, before);

    // The running instance is undisturbed.
    if (Setup(setup) == Setup::Locked)
        QCOMPARE(holder.count(), std::optional<qint64>(qint64(samples().size())));
}

void TestHistoryStore::lockOfAnEndedProcessIsTakenOver() {
    // A crashed run leaves its lock file behind with a process id that no
    // longer runs.
    const QString file = path("crashed.sqlite");
    QProcess ended;
    // A real process provides an id that was valid a moment ago. waitForFinished also collects the
    // ended process, so the id no longer belongs to a running one.
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    QVERIFY(ended.waitForStarted());
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QFile lock(file + ".lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Three lines: process id, program name and host name. The host is this machine's, so the id
    // can be checked here.
    lock.write(QByteArray::number(pid) + "\ntidewatch\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();

    HistoryStore store;
    const auto error = store.open(file);
    QVERIFY2(!error, error ? qPrintable(error->reason) : "");
}

void TestHistoryStore::staleLockIsTakenOver_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("liveOtherProcess");
    QTest::newRow("empty (power cut)") << QByteArray() << false;
    QTest::newRow("unreadable bytes") << QByteArray("\xff\xfe\x00garbage") << false;
    QTest::newRow("process 0") << QByteArray("0\ntidewatch\n\n") << false;
    // The content stays empty in the table because the process id is known only once the test has
    // started that process.
    QTest::newRow("reused by another program") << QByteArray() << true;
}

void TestHistoryStore::staleLockIsTakenOver() {
    QFETCH(QByteArray, content);
    QFETCH(bool, liveOtherProcess);
    const QString file = path(QTest::currentDataTag());
    QProcess other; // a live process that is no Tidewatch and holds no lock
    if (liveOtherProcess) {
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted());
        content = QByteArray::number(other.processId()) + "\ntidewatch\n" +
                  QSysInfo::machineHostName().toUtf8() + "\n";
    }
    QFile lock(file + ".lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(content);
    lock.close();

    HistoryStore store;
    const auto error = store.open(file);
    // Stopped before the first check that could return, so a failure does not leave the sleep
    // running. For the rows that started no process, both calls do nothing.
    other.kill();
    other.waitForFinished();
    QVERIFY2(!error, error ? qPrintable(error->reason) : "");
    QVERIFY(store.append(1, "mine now", {}, RowKind::Notice));
    // And held: a second opener is refused.
    HistoryStore second;
    // Here the returned error is the wanted result, so there is no negation.
    QVERIFY(second.open(file));
}

void TestHistoryStore::damagedPageFailsTheRead() {
    const QString file = path("damaged-middle.sqlite");
    writeManyPageStore(file, DamagedPage::Middle);
    HistoryStore store;
    QVERIFY(!store.open(file, HistoryStore::Mode::ReadOnly)); // the newest pages are sound
    qint64 seen = 0;
    // The callback counts the row and returns true to ask for the next one. The false result
    // therefore comes from the read, not from the callback stopping it.
    QVERIFY(!store.forEachOldestFirst([&](const HistoryRow&) { return ++seen, true; }));
    // Rows before the damage are delivered and those behind it are not, so a caller may hold a
    // partial result when the call fails.
    QVERIFY(seen > 0 && seen < tw::test::ManyPageRows);
    QCOMPARE(store.lastFailure(), std::optional(HistoryStore::Failure::Damaged));
    QVERIFY2(store.lastError().endsWith("damaged-middle.sqlite is damaged"),
             qPrintable(store.lastError()));
    // Paging down to the damage fails as well, instead of ending early.
    qint64 cursor = HistoryStore::Newest;
    // The limit ends the test even if the cursor stops moving: 100 pages of 100 rows are at most
    // 10,000 rows.
    for (int guard = 0; guard < 100; ++guard) {
        const auto page = store.newestBefore(cursor, 100);
        // An empty page can mean the end of the rows or a failed read. Only lastFailure, checked
        // after the loop, tells them apart.
        if (page.empty())
            break;
        cursor = page.back().id;
    }
    QCOMPARE(store.lastFailure(), std::optional(HistoryStore::Failure::Damaged));
}

void TestHistoryStore::fullDiskIsSaidInWords() {
    SmallDisk disk(256);
    if (!disk.ok())
        QSKIP("mounting a small disk needs root");
    const QString file = QString::fromStdString((disk.root() / "history.sqlite").string());
    HistoryStore store;
    // Opened while there is still room, so that the failure comes from append and not from
    // creating the file.
    QVERIFY(!store.open(file));
    QVERIFY(disk.fill());
    bool failed = false;
    // Long rows soon use up any space that is left, and the loop stops at the first failure so
    // that lastFailure and lastError belong to it.
    for (int i = 0; i < 1000 && !failed; ++i)
        failed = !store.append(i, QString(2000, u'x'), {"x"}, RowKind::Notice);
    QVERIFY(failed);
    QCOMPARE(store.lastFailure(), std::optional(HistoryStore::Failure::DiskFull));
    QCOMPARE(store.lastError(), "the disk is full (" + file + ")");
}

void TestHistoryStore::nameThatLostItsBytesIsRefused() {
    // What a folder named "d\xff" becomes on its way through text.
    const QString file = path("d") + QChar::ReplacementCharacter + "/history.sqlite";
    // Both modes have to refuse the name, although only ReadWrite could create anything under it.
    for (const auto mode : {HistoryStore::Mode::ReadWrite, HistoryStore::Mode::ReadOnly}) {
        HistoryStore store;
        const auto error = store.open(file, mode);
        QVERIFY(error);
        QVERIFY2(error->reason.endsWith("has a name that is not UTF-8"), qPrintable(error->reason));
        // A ReadWrite open creates missing folders, so the name has to be refused before that
        // step.
        QVERIFY(!QFileInfo::exists(QFileInfo(file).path()));
    }
}

void TestHistoryStore::lockIsReleasedOnClose() {
    const QString file = path("reopen.sqlite");
    HistoryStore first;
    QVERIFY(!first.open(file));
    // The object stays alive after this call, so the lock has to be released by close itself and
    // not by the destructor.
    first.close();
    HistoryStore second;
    QVERIFY(!second.open(file));
    QVERIFY(second.append(1, "x", {}, RowKind::Notice));
}

// Closed while an export still reads it, the store is checkpointed: the
// file copied alone holds every row.
void TestHistoryStore::closeLeavesTheFileWhole() {
    const QString file = path("backup.sqlite");
    HistoryStore writer;
    QVERIFY(!writer.open(file));
    appendSamples(writer);
    HistoryStore reader;
    // Opens while the writer holds its lock: a read-only store does not need the lock to itself.
    QVERIFY(!reader.open(file, HistoryStore::Mode::ReadOnly));
    // Makes sure that there are still rows in the write-ahead log, as otherwise the check after
    // close would prove nothing.
    QVERIFY(QFileInfo(file + "-wal").size() > 0);
    writer.close();
    QVERIFY(!QFile::exists(file + ".lock"));
    // SQLite clears the log by itself only when the last connection closes, and the reader is
    // still open, so close has to checkpoint explicitly. The size is 0 for an empty file and for a
    // missing one.
    QCOMPARE(QFileInfo(file + "-wal").size(), 0);

    // A separate folder, so that no log file lies next to the copy and the rows have to be in the
    // main file.
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath("history.sqlite");
    QVERIFY(QFile::copy(file, copy));
    HistoryStore restored;
    QVERIFY(!restored.open(copy, HistoryStore::Mode::ReadOnly));
    QCOMPARE(restored.newestBefore(HistoryStore::Newest, 100).size(), samples().size());
}

void TestHistoryStore::readOnlyNeverWrites() {
    const QString file = path("readonly.sqlite");
    {
        HistoryStore writer;
        QVERIFY(!writer.open(file));
        appendSamples(writer);
    }
    const QByteArray before = bytesOf(file);
    HistoryStore reader;
    const auto error = reader.open(file, HistoryStore::Mode::ReadOnly);
    QVERIFY2(!error, error ? qPrintable(error->reason) : "");
    QCOMPARE(reader.newestBefore(HistoryStore::Newest, 100).size(), samples().size());
    QVERIFY(!reader.append(1, "no", {}, RowKind::Notice));
    QVERIFY(!reader.clear());
    // Closed before the bytes are compared, so that a write made while closing would be noticed
    // too.
    reader.close();
    QCOMPARE(bytesOf(file), before);

    HistoryStore missing;
    // A read-only open of a missing file has to fail and must not create it, as SQLite does by
    // default.
    QVERIFY(missing.open(path("absent.sqlite"), HistoryStore::Mode::ReadOnly));
    QVERIFY(!QFileInfo::exists(path("absent.sqlite")));
}

// Provides a main function with a QCoreApplication, so no display is needed. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_history_store.moc"
