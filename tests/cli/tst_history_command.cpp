// SPDX-License-Identifier: GPL-3.0-or-later
// tidewatch --export-history: the real program, no display, the CSV read back
// by Python's csv module.

#include "DamagedStore.h"
#include "HeadlessRun.h"
#include "HistoryStore.h"
#include "LoopbackPort.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using tw::history::HistoryStore;
using tw::history::RowKind;

namespace {

// Starts the built program as a child process and judges an export by its exit code, its two
// output streams and the files it leaves. Most cases have fillStore write the fixed rows of
// awkwardRows into a store under a temporary home, run the program on it through runProgram, and
// compare the CSV with those same rows. A shell does the starting where an argument is not valid
// text. The failure cases also check that nothing was created or changed.
const QString Program = QStringLiteral(TW_PROGRAM);
const QString Python = QStringLiteral("/usr/bin/python3");

using tw::test::Run;

// With the user's folders pointed into `home`.
Run runProgram(const QStringList& arguments, const QString& home) {
    // With XDG_DATA_HOME at home/data, the default history is home/data/tidewatch/history.sqlite,
    // the path at which the tests place their store.
    return tw::test::runHeadless(
        Program, arguments, home,
        {{"XDG_DATA_HOME", home + "/data"}, {"XDG_CONFIG_HOME", home + "/config"}, {"HOME", home}});
}

// Cells that need quoting, or survive only as UTF-8.
const QList<QStringList>& awkwardRows() {
    // The first cell is the event time, the other four are the rest of the row. Several checks
    // count on this list: seven rows in all, four of them holding TRADINGVIEW once, and a single
    // CR LF inside a cell. Adding or changing a row means changing those numbers too.
    static const QList<QStringList> rows{
        {"15/12/2025 12:00:02", "00:00:21", "1,250,000.00", "400,000.00", "Extremely Bullish"},
        {"15/12/2025 12:00:05", "TRADINGVIEW", "SIGNAL", "LONG", "He said \"go\""},
        {"15/12/2025 12:00:06", "TRADINGVIEW", "SIGNAL", "SHORT", "first line\r\nsecond line"},
        {"15/12/2025 12:00:07", "TRADINGVIEW", "SIGNAL", "LONG", "lone LF\nand CR\r end"},
        {"15/12/2025 12:00:08", "TRADINGVIEW", "SIGNAL", "LONG", "€ ü 日本 🐋"},
        {"Disconnected...", "...", "...", "...", "..."},
        {"", " leading space", "trailing,", "", ""},
    };
    return rows;
}

// 2025-12-15T12:00:00.123Z. The odd 123 ms makes an export that drops or rounds milliseconds fail.
constexpr qint64 FirstMs = 1'765'800'000'123;

// A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
// caller still goes on. The store is a local, gone before the program is started on the same file.
void fillStore(const QString& path) {
    HistoryStore store;
    QVERIFY(!store.open(path));
    // Row i gets FirstMs + i, which keeps the times distinct and lets the export check work out
    // each one from its index.
    qint64 ms = FirstMs;
    for (const QStringList& row : awkwardRows())
        QVERIFY(store.append(ms++, row.first(), row.mid(1), RowKind::Signal));
}

// What Python's csv module reads from the file.
QList<QStringList> readWithPython(const QString& csv) {
    // newline='' stops Python from translating line ends inside quoted cells, and strict=True
    // makes malformed quoting an error instead of a guess. json.dumps escapes everything outside
    // ASCII, so the cells survive whatever encoding Python uses for its output.
    QProcess python;
    python.start(Python, {"-c",
                          "import csv, json, sys\n"
                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                          "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                          csv});
    // An empty list stands for any failure. The caller expects at least the header, so its row
    // count check catches it.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace

// Each test makes its own temporary home, so no store or export passes from one to the next and
// their order does not matter.
class TestHistoryCommand : public QObject {
    Q_OBJECT
private slots:
    void exportsReadBackByPython_data();
    void exportsReadBackByPython();
    void unwritableTargetFails();
    void missingHistoryFails();
    void dashWritesToStandardOutput();
    void fileNameBytesAreKept();
    void historyBesideANonUtf8ConfigIsRefused();
    void storeItselfIsRefused();
    void damagedStoreFailsAndKeepsTheTarget();
    void settingsFilesOfOneFolderKeepTheirOwnHistory();
};

// Supplies the two places a history can lie; the test of the same name runs once for each row.
void TestHistoryCommand::exportsReadBackByPython_data() {
    QTest::addColumn<bool>("portable");
    QTest::newRow("user data folder") << false;
    QTest::newRow("beside --config") << true;
}

void TestHistoryCommand::exportsReadBackByPython() {
    QFETCH(bool, portable);
    if (!QFile::exists(Python))
        QSKIP("/usr/bin/python3 is not installed");
    QTemporaryDir home;
    QStringList arguments;
    if (portable) {
        QVERIFY(QDir(home.path()).mkpath("stick"));
        fillStore(home.filePath("stick/history.sqlite"));
        // whales.ini is only named, not written: the program has to find history.sqlite from the
        // folder of that path.
        arguments << "--config" << home.filePath("stick/whales.ini");
    } else {
        fillStore(home.filePath("data/tidewatch/history.sqlite"));
    }
    const QString csv = home.filePath("out.csv");
    const Run run = runProgram(arguments + QStringList{"--export-history", csv}, home.path());
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A successful export is silent on standard error, so a stray warning fails here as well.
    QCOMPARE(run.err, QByteArray());
    QVERIFY2(run.out.contains("7 rows written"), run.out.constData());

    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The mark and the header are checked on the raw bytes, since the loop over the parsed rows
    // starts after the header.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.startsWith("UTC time,Event time,Round time,Contracts bought,Contracts sold,"
                             "Sentiment\r\n"));
    // The last record is closed by a line end too.
    QVERIFY(bytes.endsWith("\r\n"));

    const QList<QStringList> rows = readWithPython(csv);
    // Header plus seven rows is 8. This has to hold before the loop, which reads up to index 7
    // without a check of its own.
    QCOMPARE(rows.size(), 1 + awkwardRows().size());
    for (int i = 0; i < awkwardRows().size(); ++i) {
        const QStringList& cells = rows.at(i + 1);
        // The first column comes from the stored milliseconds, not from the event time text: row 2
        // must read 2025-12-15T12:00:00.125Z.
        QCOMPARE(cells.first(),
                 QDateTime::fromMSecsSinceEpoch(FirstMs + i, Qt::UTC).toString(Qt::ISODateWithMs));
        QCOMPARE(cells.mid(1), awkwardRows().at(i));
    }
}

void TestHistoryCommand::unwritableTargetFails() {
    QTemporaryDir home;
    fillStore(home.filePath("data/tidewatch/history.sqlite"));
    // The folder is left out on purpose, so opening the target for writing has to fail although
    // the history itself is readable.
    const QString target = home.filePath("no such folder/out.csv");
    const Run run = runProgram({"--export-history", target}, home.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("tidewatch: cannot export the history: cannot write "),
             run.err.constData());
    QVERIFY(run.err.contains(target.toLocal8Bit()));
}

void TestHistoryCommand::missingHistoryFails() {
    QTemporaryDir home;
    const Run run = runProgram({"--export-history", home.filePath("out.csv")}, home.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("there is no history at"), run.err.constData());
    // The failure must come before the target is created, or an empty CSV would pass for an
    // export.
    QVERIFY(!QFile::exists(home.filePath("out.csv")));
    // Asking for an export creates no store either.
    QVERIFY(!QFile::exists(home.filePath("data/tidewatch/history.sqlite")));
}

void TestHistoryCommand::dashWritesToStandardOutput() {
    QTemporaryDir home;
    fillStore(home.filePath("data/tidewatch/history.sqlite"));
    const Run run = runProgram({"--export-history", "-"}, home.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY2(run.out.startsWith("UTC time,Event time,"), run.out.constData());
    // That makes 9: the header, seven rows and the one inside a cell. The cell with a lone LF and
    // a lone CR adds none.
    QCOMPARE(run.out.count("\r\n"), 1 + awkwardRows().size() + 1); // one cell holds a CR LF
    // The dash must not also be taken as a file name.
    QVERIFY(!QFile::exists(home.filePath("-")));
}

void TestHistoryCommand::fileNameBytesAreKept() {
    // A name that is no UTF-8, as a shell passes $'x\xff.csv'; QProcess could only
    // pass text, so a shell gives the bytes.
    QTemporaryDir home;
    fillStore(home.filePath("data/tidewatch/history.sqlite"));
    const QByteArray name = "x\xff\xfe.csv";
    // The argument after the script becomes $0, so the shell runs Program. printf turns the octal
    // 377 and 376 into the bytes ff and fe, and exec replaces the shell, so the exit code and
    // output are the program's own.
    const Run run = tw::test::runHeadless(
        "/bin/sh", {"-c", "exec \"$0\" --export-history \"$(printf 'x\\377\\376.csv')\"", Program},
        home.path(), {{"XDG_DATA_HOME", home.filePath("data")}, {"HOME", home.path()}});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.out.contains(QByteArray(QByteArray("7 rows written to ") + name)),
             run.out.constData());
    const QByteArray path = QFile::encodeName(home.path()) + '/' + name;
    struct stat info {};
    QCOMPARE(::stat(path.constData(), &info), 0);
    // The header line alone is 74 bytes, so more than 100 means that rows were written as well.
    QVERIFY(S_ISREG(info.st_mode) && info.st_size > 100);
    // Nothing else appeared beside it under a mangled name (Qt cannot list it).
    std::error_code ec;
    int files = 0;
    // The iterator does not descend, so the store under data is not counted. If the folder cannot
    // be read the loop is skipped, and the count of 0 fails below.
    for (const auto& entry : std::filesystem::directory_iterator(home.path().toStdString(), ec))
        files += entry.is_regular_file() ? 1 : 0;
    QCOMPARE(files, 1);
    // Removed by its bytes, because the cleanup of QTemporaryDir works with Qt's file names.
    QCOMPARE(::unlink(path.constData()), 0);
}

void TestHistoryCommand::historyBesideANonUtf8ConfigIsRefused() {
    // The history of `--config $'d\xff/whales.ini'` would lie in a folder of
    // another name: it is refused instead of written there.
    QTemporaryDir home;
    const QByteArray folder = QFile::encodeName(home.path()) + "/d\xff";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    const Run run = tw::test::runHeadless(
        "/bin/sh",
        {"-c", "exec \"$0\" --config \"$(printf 'd\\377')/whales.ini\" --export-history out.csv",
         Program},
        home.path(), {{"XDG_DATA_HOME", home.filePath("data")}, {"HOME", home.path()}});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("has a name that is not UTF-8"), run.err.constData());
    std::error_code ec;
    int entries = 0;
    // Folders count here too, so a data folder created on the way to the refusal would show up.
    for (const auto& entry : std::filesystem::directory_iterator(home.path().toStdString(), ec))
        entries += entry.exists() ? 1 : 0;
    QCOMPARE(entries, 1); // only d\xff, still empty
    QVERIFY(std::filesystem::is_empty(folder.toStdString()));
    QCOMPARE(::rmdir(folder.constData()), 0);
}

void TestHistoryCommand::storeItselfIsRefused() {
    QTemporaryDir home;
    const QString store = home.filePath("data/tidewatch/history.sqlite");
    fillStore(store);
    // Reading inside a lambda closes the file again before the program runs.
    const QByteArray before = [&] {
        QFile f(store);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Run run = runProgram({"--export-history", store}, home.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("is the history itself"), run.err.constData());
    QFile f(store);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestHistoryCommand::damagedStoreFailsAndKeepsTheTarget() {
    QTemporaryDir home;
    const QString store = home.filePath("data/tidewatch/history.sqlite");
    QVERIFY(QDir().mkpath(home.filePath("data/tidewatch")));
    // The damage lies in the middle, so the first page with SQLite's header is intact and the
    // fault shows only when the rows are read.
    tw::test::writeManyPageStore(store, tw::test::DamagedPage::Middle);
    const QString csv = home.filePath("out.csv");
    {
        QFile old(csv);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept\r\n");
    }
    const Run run = runProgram({"--export-history", csv}, home.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "tidewatch: cannot export the history: cannot read the history: " +
                          store.toLocal8Bit() + " is damaged\n");
    QFile kept(csv);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The old export must survive, so the target may not be emptied before the whole history has
    // been read.
    QCOMPARE(kept.readAll(), QByteArray("kept\r\n"));
}

// Two --config files in one folder, each run through a replay of its own:
// each history holds its own run only, and whales.ini's history beside them
// keeps its rows and its name.
void TestHistoryCommand::settingsFilesOfOneFolderKeepTheirOwnHistory() {
    QTemporaryDir home;
    const QDir desk(home.filePath("desk"));
    QVERIFY(desk.mkpath("."));
    // This is the history that belongs to whales.ini; its TRADINGVIEW rows are the mark by which
    // the checks below recognise it.
    fillStore(desk.filePath("history.sqlite"));
    const QByteArray settings =
        "[stream]\nhost=127.0.0.1\nport=" + QByteArray::number(tw::test::closedLoopbackPort()) +
        "\n[listener]\naddress=127.0.0.1\nport=" +
        QByteArray::number(tw::test::closedLoopbackPort()) + "\n";
    const QStringList names{"btc.ini", "eth.ini"};
    for (const QString& name : names) {
        // For btc.ini this writes btc.ini with the settings and btc.ini.txt with the single line
        // to replay.
        for (const QString& file : QStringList{name, name + ".txt"}) {
            QFile f(desk.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file == name ? settings : QByteArray("{\"table\":\"trade\"}\n"));
        }
        const Run run = runProgram({"--config", desk.filePath(name), "--headless", "--replay",
                                    desk.filePath(name + ".txt"), "--speed", "0"},
                                   home.path());
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(QFile::exists(desk.filePath(name + ".history.sqlite")));
    }
    // A second loop, so that the first history is read only after the second run had its chance to
    // write into it.
    for (const QString& name : names) {
        const Run run =
            runProgram({"--config", desk.filePath(name), "--export-history", "-"}, home.path());
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // With two names, 1 minus the index gives the other one: 0 becomes 1 and 1 becomes 0.
        const QString other = names.at(1 - names.indexOf(name));
        // The replay file's path in a row tells which run wrote it, so each history must name its
        // own file and not the other's.
        QVERIFY2(run.out.contains(QByteArray("from " + desk.filePath(name + ".txt").toUtf8())),
                 run.out.constData());
        QVERIFY2(!run.out.contains(QByteArray(other.toUtf8() + ".txt")), run.out.constData());
        QVERIFY2(!run.out.contains("TRADINGVIEW"), run.out.constData());
    }
    const Run kept =
        runProgram({"--config", desk.filePath("whales.ini"), "--export-history", "-"}, home.path());
    QVERIFY2(kept.exitCode == 0, kept.err.constData());
    // Four of the seven rows hold the word, so 4 means that none was lost or doubled.
    QCOMPARE(kept.out.count("TRADINGVIEW"), 4);
    QVERIFY(!kept.out.contains(".ini.txt"));
}

QTEST_MAIN(TestHistoryCommand)
#include "tst_history_command.moc"
