// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvWriter.h"
#include "DamagedStore.h"
#include "HistoryExport.h"
#include "HistoryStore.h"
#include "Unprivileged.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using tw::history::CsvWriter;
using tw::history::exportHistory;
using tw::history::HistoryStore;
using tw::history::RowKind;

namespace {

// What Python's csv module reads from the file: a list of records.
QList<QStringList> readWithPython(const QString& path) {
    // An independent reader, so a mistake made alike in writing and reading cannot hide.
    // newline='' leaves line ends to the csv module, strict=True makes it fail on malformed
    // quoting, and JSON carries cells with line breaks or any script back unharmed.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n"),
                  path});
    // Covers an interpreter that did not start, took over 30 s or failed. The empty list returned
    // then matches none of the record counts the tests expect.
    if (!python.waitForFinished(30'000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    QList<QStringList> records;
    for (const auto& record : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        records << record.toVariant().toStringList();
    return records;
}

} // namespace

// Most tests share dir_ under file names of their own. Those that plant links or device nodes, or
// take away permissions, work in a folder of their own, so that these do not get in the way of the
// others.
class TestHistoryExport : public QObject {
    Q_OBJECT

private slots:
    void quotesOnlyWhatNeedsIt_data();
    void quotesOnlyWhatNeedsIt();
    void awkwardCellsReadBack_data();
    void awkwardCellsReadBack();
    void fileLayout();
    void marketColumnOnlyWhenARowNamesOne();
    void unwritableTargets_data();
    void unwritableTargets();
    void exportsBesideARunningWindow();
    void missingStoreIsAnError();
    void storeFilesAreRefused_data();
    void storeFilesAreRefused();
    void damagedStoreFailsAndKeepsTheTarget();
    void nodesAreWrittenInto_data();
    void nodesAreWrittenInto();
    void readOnlyStoreExports();
    void newFilesAreTheUsersAlone();

private:
    QTemporaryDir dir_;
};

// A field is quoted for a comma, a quote or a line break, and quotes inside it are doubled: say
// "hi" ends in three, two for the inner quote and one that closes the field. Blanks at the ends
// and non-ASCII letters need no quoting.
void TestHistoryExport::quotesOnlyWhatNeedsIt_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << "Bullish" << QByteArray("Bullish");
    QTest::newRow("empty") << "" << QByteArray("");
    QTest::newRow("comma") << "1,250,000.00" << QByteArray("\"1,250,000.00\"");
    QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("CR LF") << "a\r\nb" << QByteArray("\"a\r\nb\"");
    QTest::newRow("LF") << "a\nb" << QByteArray("\"a\nb\"");
    // The expected bytes are split in two literals because a \x escape takes every hex digit that
    // follows: written in one, the e of "Größe" would become part of \x9f.
    QTest::newRow("non-ASCII") << "Größe €"
                               << QByteArray("Gr\xc3\xb6\xc3\x9f"
                                             "e \xe2\x82\xac");
    QTest::newRow("blanks kept") << " x " << QByteArray(" x ");
}

void TestHistoryExport::quotesOnlyWhatNeedsIt() {
    QFETCH(QString, cell);
    QFETCH(QByteArray, field);
    QCOMPARE(CsvWriter::field(cell), field);
    // A record is its fields joined by commas and ended by CR LF, the last one included.
    QCOMPARE(CsvWriter::record({cell, cell}), field + ',' + field + "\r\n");
}

// Each cell goes through the store, the export and Python's reader and must come back unchanged.
// The names of the rows also serve as file names, so they must be different and hold no slash.
void TestHistoryExport::awkwardCellsReadBack_data() {
    QTest::addColumn<QString>("cell");
    QTest::newRow("comma") << "Breakout, watch 9,000";
    QTest::newRow("quotes") << "\"long\" now \"\"";
    QTest::newRow("CR LF") << "line one\r\nline two";
    // A reader or writer that translates line ends would turn one of these into the other.
    QTest::newRow("lone LF and CR") << "a\nb\rc";
    QTest::newRow("non-ASCII") << "Größe ü € 鯨 🐋";
    QTest::newRow("everything") << "\",\r\n\"";
    QTest::newRow("leading quote only") << "\"";
}

void TestHistoryExport::awkwardCellsReadBack() {
    QFETCH(QString, cell);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    HistoryStore store;
    QVERIFY(!store.open(dir_.filePath(name + ".sqlite")));
    // The cell stands twice, as the event time and as the last sub-item, so it is tried in the
    // middle of a record and at its end, right before the CR LF.
    QVERIFY(store.append(1'765'800'005'007, cell, {"TradingView", "Signal", "LONG", cell},
                         RowKind::Signal));
    const QString csv = dir_.filePath(name + ".csv");
    const auto result = exportHistory(store, csv);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.rows, 1);

    const auto records = readWithPython(csv);
    // The header and one row. A line break left unquoted would split the row and give more.
    QCOMPARE(records.size(), 2);
    // The time is in UTC whatever the machine's zone, and the last three digits of
    // 1'765'800'005'007 are its milliseconds, .007.
    QCOMPARE(records.at(1), (QStringList{"2025-12-15T12:00:05.007Z", cell, "TradingView", "Signal",
                                         "LONG", cell}));
}

void TestHistoryExport::fileLayout() {
    HistoryStore store;
    QVERIFY(!store.open(dir_.filePath("layout.sqlite")));
    // Oldest first; missing sub-items are empty cells.
    QVERIFY(
        store.append(0, "Socket", {"listening", "for alerts ", "on port 80"}, RowKind::Listener));
    QVERIFY(store.append(1'000, "12:00", {"00:00:21", "1", "2", "Bullish"}, RowKind::Summary));
    QVERIFY(
        store.append(2'500, "Disconnected...", {"...", "...", "...", "..."}, RowKind::Disconnect));
    const QString csv = dir_.filePath("layout.csv");
    QVERIFY(exportHistory(store, csv).ok);

    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so that the CR LF line ends count and a byte order mark in front
    // would show.
    const QByteArray bytes = f.readAll();
    // The first row has three sub-items for four columns and so ends in a bare comma. 2'500 ms
    // gives 00:00:02.500Z.
    QCOMPARE(
        bytes,
        QByteArray("UTC time,Event time,Round time,Contracts bought,Contracts sold,Sentiment\r\n"
                   "1970-01-01T00:00:00.000Z,Socket,listening,for alerts ,on port 80,\r\n"
                   "1970-01-01T00:00:01.000Z,12:00,00:00:21,1,2,Bullish\r\n"
                   "1970-01-01T00:00:02.500Z,Disconnected...,...,...,...,...\r\n"));
    QCOMPARE(readWithPython(csv).size(), 4);

    // Exporting again replaces the file; an empty store gives the header only.
    QVERIFY(store.clear());
    const auto again = exportHistory(store, csv);
    QVERIFY(again.ok);
    QCOMPARE(again.rows, 0);
    // Closed and opened again by name: a handle kept open could go on showing the old file after
    // another has taken its place.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The header is 74 bytes with its CR LF, and the shortest of the earlier rows adds 53, so
    // anything under 100 bytes means that no row is left.
    QVERIFY(f.readAll().startsWith("UTC time,") && f.size() < 100);
}

// Several markets followed: summary rows carry their market as a fifth
// sub-item, which the store keeps and the export puts last.
void TestHistoryExport::marketColumnOnlyWhenARowNamesOne() {
    HistoryStore store;
    const QString path = dir_.filePath("markets.sqlite");
    QVERIFY(!store.open(path));
    // Four sub-items and no market, so the first export keeps to six columns.
    QVERIFY(store.append(1'000, "12:00", {"00:00:21", "1", "2", "Bullish"}, RowKind::Summary));
    const QString csv = dir_.filePath("markets.csv");
    QVERIFY(exportHistory(store, csv).ok);
    QCOMPARE(readWithPython(csv).at(0).size(), 6);

    QVERIFY(store.append(2'000, "12:01", {"00:00:09", "$3", "$0", "Bullish", "Binance BTCUSDT"},
                         RowKind::Summary));
    // Closed and opened again, so the fifth sub-item is read from the file and not from anything
    // the store object still holds.
    store.close();
    QVERIFY(!store.open(path, HistoryStore::Mode::ReadOnly));
    QCOMPARE(store.newestBefore(HistoryStore::Newest, 1).at(0).subItems.value(4),
             u"Binance BTCUSDT"_s);
    QVERIFY(exportHistory(store, csv).ok);
    const auto records = readWithPython(csv);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).last(), u"Market"_s);
    // The older row names no market, but gets an empty cell for it as soon as another row does, so
    // the records stay equally long. mid(1) leaves out the time.
    QCOMPARE(records.at(1).mid(1),
             (QStringList{"12:00", "00:00:21", "1", "2", "Bullish", QString()}));
    QCOMPARE(records.at(2).mid(1),
             (QStringList{"12:01", "00:00:09", "$3", "$0", "Bullish", "Binance BTCUSDT"}));
}

// Neither target can become a file: one has a plain file where its folder should be, the other is
// itself a folder.
void TestHistoryExport::unwritableTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("errorHas");
    QTest::newRow("folder under a file") << "layout-plain-file/out.csv"
                                         << "cannot write";
    QTest::newRow("target is a folder") << "a-folder"
                                        << "cannot write";
}

void TestHistoryExport::unwritableTargets() {
    QFETCH(QString, target);
    QFETCH(QString, errorHas);
    QFile plain(dir_.filePath("layout-plain-file"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // mkpath is content with a folder that is there already, as it is on the second data row.
    QDir(dir_.path()).mkpath("a-folder");

    HistoryStore store;
    QVERIFY(!store.open(dir_.filePath("unwritable.sqlite")));
    QVERIFY(store.append(1, "row", {}, RowKind::Notice));
    const QString path = dir_.filePath(target);
    const auto result = exportHistory(store, path);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(errorHas), qPrintable(result.error));
    // The message has to name the target, so that the user can tell which path was refused.
    QVERIFY2(result.error.contains(target), qPrintable(result.error));
    // Asks for a file and not for mere existence, since the folder of the second row is there all
    // along.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestHistoryExport::exportsBesideARunningWindow() {
    const QString file = dir_.filePath("running.sqlite");
    const QString csv = dir_.filePath("running.csv");
    {
        HistoryStore window; // holds the lock and writes on
        QVERIFY(!window.open(file));
        QVERIFY(window.append(0, "first", {"a"}, RowKind::Notice));
        QVERIFY(window.append(1, "second", {"b"}, RowKind::Notice));
        // Given a path instead of an open store, exportHistory opens the history itself, here
        // while the window still has it open.
        const auto result = exportHistory(file, csv);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.rows, 2);
        // The window can still write once the export is done, so the export left nothing locked.
        QVERIFY(window.append(2, "third", {"c"}, RowKind::Notice));
    }
    // And with no window running.
    const auto result = exportHistory(file, csv);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.rows, 3);
    const auto records = readWithPython(csv);
    QCOMPARE(records.size(), 4);
    // Record 0 is the header, so the rows start at 1, oldest first.
    QCOMPARE(records.at(1).at(1), QStringLiteral("first"));
    QCOMPARE(records.at(3).at(1), QStringLiteral("third"));
}

void TestHistoryExport::missingStoreIsAnError() {
    const QString file = dir_.filePath("never-made.sqlite");
    const QString csv = dir_.filePath("never-made.csv");
    const auto result = exportHistory(file, csv);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("there is no history"), qPrintable(result.error));
    // Opening an SQLite database can create it. Asking for an export must not leave an empty
    // history behind, nor an empty export.
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(csv));
}

// Eight names, each tried with an open store and with a path, make 16 rows. The two links and the
// way through "sub" lead to the store under names that differ from its own, so comparing paths as
// text would not be enough to refuse them.
void TestHistoryExport::storeFilesAreRefused_data() {
    QTest::addColumn<QString>("target"); // beside the store "own.sqlite"
    QTest::addColumn<bool>("viaReadOnlyOpen");
    for (const bool readOnly : {false, true}) {
        const char* how = readOnly ? "export command" : "window";
        for (const char* name :
             {"own.sqlite", "own.sqlite-wal", "own.sqlite-shm", "own.sqlite.lock", "link-to-store",
              "hard-link-to-store", "sub/../own.sqlite", "own.sqlite-journal"})
            QTest::addRow("%s: %s", how, name) << QString::fromLatin1(name) << readOnly;
    }
}

void TestHistoryExport::storeFilesAreRefused() {
    QFETCH(QString, target);
    QFETCH(bool, viaReadOnlyOpen);
    // A fresh folder for each row, as the list of its files is compared before and after.
    QTemporaryDir dir;
    const QString file = dir.filePath("own.sqlite");
    HistoryStore window; // running, so the WAL, shared memory and lock are there
    QVERIFY(!window.open(file));
    QVERIFY(window.append(1, "row", {"a"}, RowKind::Notice));
    QVERIFY(QFile::link(file, dir.filePath("link-to-store")));
    QVERIFY(::link(QFile::encodeName(file).constData(),
                   QFile::encodeName(dir.filePath("hard-link-to-store")).constData()) == 0);
    // The system resolves "sub/../own.sqlite" only if "sub" is there.
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString path = dir.filePath(target);
    // What the target holds before the export, read through the name the export will get. It stays
    // empty for a target that does not exist, and the comparison of contents below is then left
    // out.
    const QByteArray before = QFileInfo::exists(path) ? [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }() : QByteArray();
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    const auto result = viaReadOnlyOpen ? exportHistory(file, path) : exportHistory(window, path);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("is the history itself"), qPrintable(result.error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    // Any reader updates the shared memory; the export writes none of it.
    if (!before.isEmpty() && !target.endsWith("-shm")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // The running store writes on into its own files.
    QVERIFY(window.append(2, "after", {"b"}, RowKind::Notice));
    // The row from before the refused export and the one after it.
    QCOMPARE(window.count(), std::optional<qint64>(2));
}

void TestHistoryExport::damagedStoreFailsAndKeepsTheTarget() {
    const QString file = dir_.filePath("damaged.sqlite");
    tw::test::writeManyPageStore(file, tw::test::DamagedPage::Middle);
    // An earlier export stands at the target. One that fails on the way must leave it byte for
    // byte as it was, so the new text may not go straight into this file.
    const QString csv = dir_.filePath("damaged.csv");
    {
        QFile old(csv);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier export\r\n");
    }
    const auto result = exportHistory(file, csv);
    QVERIFY(!result.ok);
    // The whole message is compared, as it has to name the damaged store and not the target.
    QVERIFY2(result.error == "cannot read the history: " + file + " is damaged",
             qPrintable(result.error));
    QFile kept(csv);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an earlier export\r\n"));
    // A failed export also has to clear away its temporary file.
    QCOMPARE(QDir(dir_.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
}

// An export normally puts a new file in the target's place; a device or a pipe has to be written
// into instead. A full device fails at writing, not at opening. A pipe opened for writing in the
// ordinary way would wait for a reader without end, so the export has to notice that there is
// none.
void TestHistoryExport::nodesAreWrittenInto_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("errorHas"); // empty: exported
    QTest::newRow("null device") << "null" << QString();
    QTest::newRow("full device") << "full"
                                 << "No space left on device";
    QTest::newRow("pipe nobody reads") << "pipe"
                                       << "no program reads from this pipe";
}

void TestHistoryExport::nodesAreWrittenInto() {
    QFETCH(QString, node);
    QFETCH(QString, errorHas);
    QTemporaryDir dir;
    const QString path = dir.filePath("target");
    // The system calls take the path as encoded bytes, not as a QString. Anyone may make a pipe,
    // but a device node takes root, so those two rows are skipped for other users.
    const QByteArray name = QFile::encodeName(path);
    // Copies of /dev/null and /dev/full, so a fault cannot replace the real ones.
    if (node == "pipe")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, node == "null" ? 3 : 7)) != 0)
        QSKIP("making device nodes needs root");
    HistoryStore store;
    QVERIFY(!store.open(dir.filePath("nodes.sqlite")));
    QVERIFY(store.append(1, "row", {"a"}, RowKind::Notice));

    const auto result = exportHistory(store, path);
    QCOMPARE(result.ok, errorHas.isEmpty());
    // Any text contains the empty one, so for the null device this holds by itself and the line
    // above does the checking.
    QVERIFY2(result.error.contains(errorHas), qPrintable(result.error));
    struct stat info {};
    // lstat looks at the name itself and follows no link, so a node swapped for a link or a plain
    // file fails the check of its type below.
    QCOMPARE(::lstat(name.constData(), &info), 0);
    QVERIFY(node == "pipe" ? S_ISFIFO(info.st_mode) : S_ISCHR(info.st_mode));
    QCOMPARE(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestHistoryExport::readOnlyStoreExports() {
    // A store the user may only read, in a folder they may not write.
    QTemporaryDir dir;
    const QString folder = dir.filePath("shared");
    QVERIFY(QDir(dir.path()).mkdir("shared"));
    const QString file = folder + "/history.sqlite";
    {
        HistoryStore store;
        QVERIFY(!store.open(file));
        QVERIFY(store.append(1, "readable", {"a"}, RowKind::Notice));
    }
    // Goes while the folder can still be written to, so that the export finds no lock file and
    // cannot make one.
    QFile::remove(file + ".lock");
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Entering a folder takes the execute bit, so it stays while the right to write goes.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
    tw::test::Unprivileged::giveAway(dir.path().toStdString());
    // Outside the read-only folder, in the one above it.
    const QString csv = dir.filePath("out.csv");
    tw::history::ExportResult result;
    {
        // Just the export runs while this object lives; the results are checked after it is gone.
        tw::test::Unprivileged user;
        QVERIFY(user.ok());
        result = exportHistory(file, csv);
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.rows, 1);
    // value() gives an empty string where a record is missing, so a bad export fails the
    // comparison instead of stopping the program as at() would.
    QCOMPARE(readWithPython(csv).value(1).value(1), QStringLiteral("readable"));
}

// The history, its journal and an export are made 0600 whatever the umask;
// an export over a file of the user's keeps the mode they gave it.
void TestHistoryExport::newFilesAreTheUsersAlone() {
    // Set before any file is made. With 022, a file created without further care comes out as
    // 0644, so a 0600 below must have been asked for; under a umask of 077 the test would pass by
    // itself. The umask belongs to the whole process, so it is put back at the end.
    const mode_t umaskBefore = ::umask(022);
    const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    // Gives the permission bits alone. For a file that is missing it returns a value above 07777,
    // which no real mode can equal.
    const auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                       : 01000'0000u;
    };
    // The folder "private" does not exist yet; opening the store has to make it.
    const QString path = dir_.filePath("private/history.sqlite");
    HistoryStore store;
    QVERIFY(!store.open(path));
    QVERIFY(store.append(0, "Socket", {"listening"}, RowKind::Listener));
    const QString csv = dir_.filePath("private.csv");
    QVERIFY(exportHistory(store, csv).ok);
    const QString kept = dir_.filePath("kept.csv");
    // The temporary QFile creates the file and closes it at the end of the statement, leaving it
    // empty with 0666 less the umask, 0644.
    QVERIFY(QFile(kept).open(QIODevice::WriteOnly));
    QCOMPARE(mode(kept), 0644u);
    QVERIFY(exportHistory(store, kept).ok);

    // The store is still open here, so its -wal file is there to be checked.
    for (const QString& file : QStringList{path, path + u"-wal"_s, csv})
        QVERIFY2(mode(file) == 0600u, qPrintable(file + u" "_s + QString::number(mode(file), 8)));
    // The export replaced the contents but not the mode, which stays as it was and is not narrowed
    // to 0600.
    QCOMPARE(mode(kept), 0644u);
}

QTEST_GUILESS_MAIN(TestHistoryExport)
#include "tst_history_export.moc"
