/*
 * Checks the export of stored history rows to CSV, from the quoting of one cell up to whole files.
 * Rows are appended to a HistoryStore in a temporary folder, exportHistory writes them out, and
 * the result is compared byte for byte or read back through Python's csv module, so that a second
 * implementation judges the format. The export is called both with an open store and with the path
 * of a store file. Failures must come back as a result with an error text.
 */
#include "CsvWriter.h"
#include "HistoryExport.h"
#include "HistoryStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using tw::history::CsvWriter;
using tw::history::exportHistory;
using tw::history::HistoryStore;
using tw::history::RowKind;

namespace {

// What Python's csv module reads from the file: a list of records.
QList<QStringList> readWithPython(const QString& path) {
    QProcess python;
    // With newline='' Python leaves CR and LF inside cells as they are, and strict=True turns
    // malformed CSV into an exception and so a non-zero exit code. json.dump escapes non-ASCII
    // characters by default, so the encoding of standard output does not matter.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n"),
                  path});
    // A failed start, a timeout and a script error all end as an empty list. Callers therefore
    // compare the number of records before they index into them.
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

class TestHistoryExport : public QObject {
    Q_OBJECT

private slots:
    void quotesOnlyWhatNeedsIt_data();
    void quotesOnlyWhatNeedsIt();
    void awkwardCellsReadBack_data();
    void awkwardCellsReadBack();
    void fileLayout();
    void unwritableTargets_data();
    void unwritableTargets();
    void exportsBesideARunningWindow();
    void missingStoreIsAnError();

private:
    // One folder serves all tests and is removed with this object, so tests that must not see each
    // other's rows need different file names.
    QTemporaryDir dir_;
};

void TestHistoryExport::quotesOnlyWhatNeedsIt_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << "Bullish" << QByteArray("Bullish");
    QTest::newRow("empty") << "" << QByteArray("");
    // Numbers with grouping commas need quotes, or 1,250,000.00 would read as three fields.
    QTest::newRow("comma") << "1,250,000.00" << QByteArray("\"1,250,000.00\"");
    // A quote inside a cell is doubled and the cell is then enclosed, so the closing quote makes
    // three in a row.
    QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("CR LF") << "a\r\nb" << QByteArray("\"a\r\nb\"");
    QTest::newRow("LF") << "a\nb" << QByteArray("\"a\nb\"");
    // The literal is split because a hex escape takes in every hex digit that follows: the letter
    // e would otherwise become part of \x9f.
    QTest::newRow("non-ASCII") << "Größe €"
                               << QByteArray("Gr\xc3\xb6\xc3\x9f"
                                             "e \xe2\x82\xac");
    QTest::newRow("blanks kept") << " x " << QByteArray(" x ");
}

void TestHistoryExport::quotesOnlyWhatNeedsIt() {
    QFETCH(QString, cell);
    QFETCH(QByteArray, field);
    QCOMPARE(CsvWriter::field(cell), field);
    // A record joins its fields with commas and ends in CR LF, after the last field too.
    QCOMPARE(CsvWriter::record({cell, cell}), field + ',' + field + "\r\n");
}

void TestHistoryExport::awkwardCellsReadBack_data() {
    QTest::addColumn<QString>("cell");
    QTest::newRow("comma") << "Breakout, watch 9,000";
    QTest::newRow("quotes") << "\"long\" now \"\"";
    QTest::newRow("CR LF") << "line one\r\nline two";
    QTest::newRow("lone LF and CR") << "a\nb\rc";
    QTest::newRow("non-ASCII") << "Größe ü € 鯨 🐋";
    QTest::newRow("everything") << "\",\r\n\"";
    // A cell of one quote becomes four in the file: the doubled quote between the two enclosing
    // ones.
    QTest::newRow("leading quote only") << "\"";
}

void TestHistoryExport::awkwardCellsReadBack() {
    QFETCH(QString, cell);
    // The row's tag names the files, so each row starts with a store of its own and the export
    // holds exactly one record.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    HistoryStore store;
    // open() gives something that tests false on success, so the negation here means that it
    // worked.
    QVERIFY(!store.open(dir_.filePath(name + ".sqlite")));
    // The time is in milliseconds since 1970 in UTC, and 5'007 of them past noon show as
    // 12:00:05.007Z. The awkward cell is both the row's own text and its last sub-item, so two
    // columns are tested.
    QVERIFY(store.append(1'765'800'005'007, cell, {"TradingView", "Signal", "LONG", cell},
                         RowKind::Signal));
    const QString csv = dir_.filePath(name + ".csv");
    const auto result = exportHistory(store, csv);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.rows, 1);

    const auto records = readWithPython(csv);
    // One record is the header. A line break taken for the end of a record would raise the count.
    QCOMPARE(records.size(), 2);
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
    const QByteArray bytes = f.readAll();
    // Comparing raw bytes also fixes what a CSV reader would hide: no byte order mark, CR LF line
    // ends, and the blank kept after "for alerts". The Socket row has three sub-items, so its line
    // ends in a comma.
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
    // The file is opened afresh because the first handle stands at the end of the old content and
    // may still refer to the replaced file.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The header line takes 74 bytes, so a size below 100 leaves no room for an old row.
    QVERIFY(f.readAll().startsWith("UTC time,") && f.size() < 100);
}

void TestHistoryExport::unwritableTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("errorHas");
    // The parent is a plain file, created by the test below, so no file can be made under it.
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
    QDir(dir_.path()).mkpath("a-folder");

    HistoryStore store;
    QVERIFY(!store.open(dir_.filePath("unwritable.sqlite")));
    QVERIFY(store.append(1, "row", {}, RowKind::Notice));
    const QString path = dir_.filePath(target);
    const auto result = exportHistory(store, path);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(errorHas), qPrintable(result.error));
    // The message has to name the target, so that the user can tell which path failed.
    QVERIFY2(result.error.contains(target), qPrintable(result.error));
    // A failed export must leave no file at the target; in the second row the path is still a
    // folder.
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
        // This call takes the path and reads the store while the window object still has it open,
        // so it must not need the lock for itself.
        const auto result = exportHistory(file, csv);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.rows, 2);
        // The window must still be able to write after the export. The row is also what tells the
        // second export, with 3 rows, from the first, with 2.
        QVERIFY(window.append(2, "third", {"c"}, RowKind::Notice));
    }
    // And with no window running.
    const auto result = exportHistory(file, csv);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.rows, 3);
    const auto records = readWithPython(csv);
    QCOMPARE(records.size(), 4);
    // Record 0 is the header, so the stored rows start at 1, and column 1 follows the time.
    QCOMPARE(records.at(1).at(1), QStringLiteral("first"));
    QCOMPARE(records.at(3).at(1), QStringLiteral("third"));
}

void TestHistoryExport::missingStoreIsAnError() {
    const QString file = dir_.filePath("never-made.sqlite");
    const QString csv = dir_.filePath("never-made.csv");
    const auto result = exportHistory(file, csv);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("there is no history"), qPrintable(result.error));
    // SQLite by default creates a database that does not exist when it is opened. An export must
    // not leave such an empty store behind, nor a CSV file.
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(csv));
}

// This main creates a QCoreApplication but no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestHistoryExport)
#include "tst_history_export.moc"
