// SPDX-License-Identifier: GPL-3.0-or-later
// The event list kept across program runs: rows stored as shown, paged back
// in below the new ones, "Clear list" for good, a refused store left alone,
// and the export behind the list's context menu.

#include "DamagedStore.h"
#include "EventHistory.h"
#include "EventListModel.h"
#include "EventListView.h"
#include "FormFixture.h"
#include "HistoryStore.h"

#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <unistd.h>

using tw::history::HistoryStore;
using tw::history::RowKind;
using tw::test::DamagedPage;
using tw::test::FormFixture;
using tw::test::FormOptions;
using tw::test::writeManyPageStore;

namespace {

using Shown = QList<QStringList>; // caption, then the sub-items

// With the caption at index 0, sub-item n lands at index n + 1, the same as its list column. The
// tests below rely on this, for instance value(1) for the first sub-item.
QStringList cellsOf(const tw::EventRow& row) {
    return QStringList{row.caption} + row.subItems;
}

// Every row the list can show, fetching the stored ones as a scrolling view would.
Shown allRows(TfrmMain& form) {
    tw::EventListModel& list = form.eventList();
    // The guard ends the loop if the model never stops offering more, so such a fault shows as a
    // failed comparison and not as a hang. The empty braces are the invalid index, meaning the
    // list's root.
    for (int guard = 0; guard < 100000 && list.canFetchMore({}); ++guard)
        list.fetchMore({});
    Shown rows;
    for (int i = 0; i < list.count(); ++i)
        rows << cellsOf(list.row(i));
    return rows;
}

FormOptions withHistory(const QString& path) {
    FormOptions options;
    options.iniText = "[default]\nautoconnect=0\n";
    // The path is captured by value because the function object outlives this call. Autoconnect is
    // off so that no connection adds rows the tests do not count.
    options.configure = [path](tw::AppConfig& config) { config.historyPath = path; };
    return options;
}

// Rows of every kind, added the way their owners add them.
void addRowsOfEveryKind(TfrmMain& form) {
    form.AddEventRow("15/12/2025 12:00:02",
                     {"00:00:21", "1,250,000.00", "400,000.00", "Extremely Bullish"});
    // This summary has no sentiment, so rows with three and with four sub-items both pass through
    // the store.
    form.AddEventRow("15/12/2025 12:00:03", {"00:00:11", "400,000.00", "1,250,000.00"});
    form.WebSocketsSessionClosed(form.WebSockets, 0); // "Disconnected..."
    // Closing the session can lead to a reconnect; stopping it keeps further rows from turning up
    // during the test.
    form.BitmexReconnect->stop();
    // Comma, quotes, a line break and non-ASCII letters in one message: the store must return them
    // unchanged and the CSV export must quote them. With this and the next call the function has
    // added five rows.
    form.AddEventRowNow({"TRADINGVIEW", "SIGNAL", "LONG", "Breakout, \"strong\"\r\nnext ü €"});
    form.AddEventRowNow({"TRADINGVIEW", "Error reading", "signal", "{oops"});
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives a marker text, so it does not pass for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool makeUnwritable(const QString& path) {
    // A nonzero result covers a missing chattr as well as a file system without the attribute; the
    // caller then skips the row.
    if (geteuid() == 0) // root ignores file modes, not the immutable attribute
        return QProcess::execute("chattr", {"+i", path}) == 0;
    return QFile::setPermissions(path, QFile::ReadOwner);
}

void makeWritable(const QString& path) {
    // The immutable attribute has to go first, since the permissions cannot be changed while it is
    // set.
    if (geteuid() == 0)
        QProcess::execute("chattr", {"-i", path});
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

enum class Setup { Locked, Unwritable, Garbage, NewerSchema, Damaged };

} // namespace

// A program restart is played by destroying one FormFixture and building another on the same store
// path. Each test picks its own file names inside the shared temporary folder, so no test finds
// rows left by another.
class TestEventHistory : public QObject {
    Q_OBJECT
private slots:
    void restartKeepsRowsAsShown();
    void storedRowsArePagedIn();
    void clearListSurvivesRestart();
    void refusedStoreIsLeftAlone_data();
    void refusedStoreIsLeftAlone();
    void damageFoundWhileScrollingStopsTheHistory();
    void exportFromTheContextMenu();
    void failedExportIsReported();
    void historyBelongsToItsSettingsFile_data();
    void historyBelongsToItsSettingsFile();

private:
    // Deletes the folder with its stores when the test object goes.
    QTemporaryDir dir_;
    QString store(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
};

void TestEventHistory::restartKeepsRowsAsShown() {
    const QString file = store("restart.sqlite");
    Shown first;
    std::vector<tw::CellStyle> firstStyles;
    {
        // The enclosing block ends the first run before the second begins; a store still held by a
        // live form would be refused as in use.
        FormFixture fx(withHistory(file));
        addRowsOfEveryKind(*fx);
        first = allRows(*fx);
        for (int i = 0; i < first.size(); ++i)
            firstStyles.push_back(
                fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(i, 4));
    }
    // The listener row written at start plus the five added ones.
    QCOMPARE(first.size(), 6);

    FormFixture fx(withHistory(file));
    const Shown second = allRows(*fx);
    // The new run's listener row on top, then the earlier rows exactly as shown.
    QCOMPARE(second.size(), first.size() + 1);
    QCOMPARE(second.first().value(1), QString("Socket"));
    QCOMPARE(second.mid(1), first);
    // Restored rows are coloured as they were.
    for (int i = 0; i < first.size(); ++i) {
        // The new listener row pushes the old rows down by one, so old row i is now at i + 1.
        // Column 4 is the sentiment.
        const tw::CellStyle style =
            fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(i + 1, 4);
        QCOMPARE(style.background, firstStyles[std::size_t(i)].background);
        QCOMPARE(style.textColor, firstStyles[std::size_t(i)].textColor);
        QCOMPARE(style.bold, firstStyles[std::size_t(i)].bold);
    }
    // Closes the second run so that its store is released before the reader opens the file.
    fx.form.reset();

    // Each row carries its kind and a UTC time of this run.
    HistoryStore reader;
    // open returns something that tests true when the store is refused, hence the negation for
    // success.
    QVERIFY(!reader.open(file, HistoryStore::Mode::ReadOnly));
    const auto rows = reader.newestBefore(HistoryStore::Newest, 100);
    QCOMPARE(rows.size(), std::size_t(7));
    // Newest first: the second run's listener, the two TradingView rows, the disconnect, the two
    // summaries and the first run's listener, seven in all.
    const std::vector<RowKind> kinds{RowKind::Listener,   RowKind::Signal,  RowKind::Signal,
                                     RowKind::Disconnect, RowKind::Summary, RowKind::Summary,
                                     RowKind::Listener};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(int(rows[i].kind), int(kinds[i]));
        // The summaries' captions carry a fixed date, so a time within the last ten minutes
        // (600,000 ms) must have come from the clock and not from the caption.
        QVERIFY(rows[i].timeMs > now - 600'000 && rows[i].timeMs <= now);
    }
}

void TestEventHistory::storedRowsArePagedIn() {
    const QString file = store("paged.sqlite");
    // The extra 17 rows make the last page a partial one, so the end of the store is not on a page
    // boundary.
    constexpr int Stored = 5 * tw::EventListModel::PageSize + 17;
    {
        HistoryStore earlier;
        QVERIFY(!earlier.open(file));
        for (int i = 0; i < Stored; ++i)
            QVERIFY(earlier.append(i, QString("row %1").arg(i), {"00:00:01", "1", "2", "Bullish"},
                                   RowKind::Summary));
    }
    FormFixture fx(withHistory(file));
    // A small fixed window limits how many rows the view needs, which the page count below depends
    // on.
    fx->resize(800, 400);
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    tw::EventListModel& list = fx->eventList();
    // Only what fills the view is read at start.
    QTRY_VERIFY(list.count() > 1);
    // One listener row plus at most two pages; reading the whole store at start would give Stored
    // + 1 rows.
    QVERIFY2(list.count() <= 1 + 2 * tw::EventListModel::PageSize,
             qPrintable(QString::number(list.count())));
    QCOMPARE(list.row(1).caption, QString("row %1").arg(Stored - 1));

    // Scrolling to the end brings in the rest, newest first, each row once.
    for (int guard = 0; guard < 100 && list.count() < Stored + 1; ++guard) {
        fx.control<tw::EventListView>("LstMarketSentiment")->scrollToBottom();
        // The view has to process the newly inserted rows before its bottom moves, otherwise the
        // next scroll would not reach further down.
        QCoreApplication::processEvents();
    }
    QCOMPARE(list.count(), Stored + 1);
    // Row 0 is the listener. Row 1 must be "row Stored - 1" and the last one "row 0", so a
    // skipped, repeated or misplaced row breaks the match.
    for (int i = 1; i <= Stored; ++i)
        QCOMPARE(list.row(i).caption, QString("row %1").arg(Stored - i));
    QVERIFY(!list.canFetchMore({}));
}

void TestEventHistory::clearListSurvivesRestart() {
    const QString file = store("clear.sqlite");
    {
        FormFixture fx(withHistory(file));
        addRowsOfEveryKind(*fx);
        fx.control<QPushButton>("RzButton3")->click();
        QCOMPARE(fx->eventList().count(), 0);
        // Added after clearing to show that the store still records: the next run must find this
        // row and none of the earlier ones.
        fx->AddEventRowNow({"TRADINGVIEW", "SIGNAL", "SHORT", "after the clear"});
    }
    FormFixture fx(withHistory(file));
    const Shown rows = allRows(*fx);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(1), QString("Socket"));
    QCOMPARE(rows.at(1).value(4), QString("after the clear"));
}

void TestEventHistory::refusedStoreIsLeftAlone_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("reasonHas");
    QTest::newRow("locked") << int(Setup::Locked) << "in use by another Tidewatch";
    QTest::newRow("read-only") << int(Setup::Unwritable) << "is read-only";
    QTest::newRow("garbage") << int(Setup::Garbage) << "is not a SQLite file";
    QTest::newRow("newer schema") << int(Setup::NewerSchema) << "newer Tidewatch";
    QTest::newRow("damaged") << int(Setup::Damaged) << "is damaged";
}

// Prepares a store the form must refuse, takes its bytes, then runs the form through adding,
// clearing and closing. The bytes must be equal afterwards, and the list must have worked without
// a store.
void TestEventHistory::refusedStoreIsLeftAlone() {
    QFETCH(int, setup);
    QFETCH(QString, reasonHas);
    const QString file = dir_.filePath(QString("refused-%1.sqlite").arg(setup));

    // Declared outside the switch so that in the locked case it keeps the store open for the whole
    // test. In the other cases it is never opened.
    HistoryStore holder; // another running Tidewatch
    switch (Setup(setup)) {
    case Setup::Locked:
        QVERIFY(!holder.open(file));
        QVERIFY(holder.append(1, "theirs", {"a"}, RowKind::Notice));
        break;
    case Setup::Unwritable: {
        {
            // The inner block closes this store before the file is made read-only.
            HistoryStore earlier;
            QVERIFY(!earlier.open(file));
            QVERIFY(earlier.append(1, "earlier", {"a"}, RowKind::Notice));
        }
        if (!makeUnwritable(file))
            QSKIP("cannot make a file unwritable here");
        break;
    }
    case Setup::Garbage: {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes(4096, '\0');
        // A repeatable pattern. Its first byte is 0, whereas a SQLite file starts with the text
        // "SQLite format 3".
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        f.write(bytes);
        break;
    }
    case Setup::NewerSchema: {
        {
            // The connection and its query must be gone before removeDatabase, or Qt warns that
            // the connection is still in use; the inner block sees to that.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "future");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // With the application id right, the schema version, one above the current, is what
            // remains to refuse.
            QVERIFY(
                q.exec("PRAGMA application_id = " + QString::number(HistoryStore::ApplicationId)));
            QVERIFY(q.exec("CREATE TABLE events (id INTEGER PRIMARY KEY, what TEXT)"));
            QVERIFY(q.exec("PRAGMA user_version = " +
                           QString::number(HistoryStore::SchemaVersion + 1)));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("future");
        break;
    }
    case Setup::Damaged:
        // Damage in the newest page is met by the first read, so the refusal comes at start.
        // Damage in the middle has its own test below.
        writeManyPageStore(file, DamagedPage::Newest);
        break;
    }
    const QByteArray before = bytesOf(file);

    FormFixture fx(withHistory(file));
    // Said once, at start, above the listener row; the rest runs as usual.
    const Shown rows = allRows(*fx);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(1), QString("Socket"));
    QCOMPARE(rows.at(1).size(), 2);
    QVERIFY2(rows.at(1).at(1).startsWith("History not saved: "), qPrintable(rows.at(1).at(1)));
    QVERIFY2(rows.at(1).at(1).contains(reasonHas), qPrintable(rows.at(1).at(1)));
    auto* exportAction = fx.control<tw::EventListView>("LstMarketSentiment")
                             ->findChild<QAction*>("actExportHistory");
    QVERIFY(exportAction);
    QVERIFY(!exportAction->isEnabled());

    addRowsOfEveryKind(*fx);
    // The listener and refusal rows, then the five added ones: they are shown though nothing is
    // stored.
    QCOMPARE(fx->eventList().count(), 2 + 5);
    fx.control<QPushButton>("RzButton3")->click();
    fx->AddEventRowNow({"TRADINGVIEW", "SIGNAL", "LONG", "still running"});
    QCOMPARE(fx->eventList().count(), 1);
    // The form is closed before the second look at the file, so a write made on shutdown would be
    // caught too.
    fx.form.reset();

    const QByteArray after = bytesOf(file);
    // Must come before the comparison: a failing QCOMPARE returns at once and would leave behind a
    // file that root could not delete with the temporary folder.
    if (Setup(setup) == Setup::Unwritable)
        makeWritable(file);
    QCOMPARE(after, before);
    // The holder's single row is still there, so "Clear list" in the refused form did not reach
    // the other program's store.
    if (Setup(setup) == Setup::Locked)
        QCOMPARE(holder.count(), std::optional<qint64>(1));
}

// The store opens normally here because its newest page is sound; the damage is met while older
// rows are paged in, and saving must stop from then on.
void TestEventHistory::damageFoundWhileScrollingStopsTheHistory() {
    const QString file = store("damaged-middle.sqlite");
    writeManyPageStore(file, DamagedPage::Middle);
    FormFixture fx(withHistory(file));
    const Shown rows = allRows(*fx); // down to the damage
    // More than two rows proves that stored ones were read; fewer than the full number proves that
    // reading stopped at the damage.
    QVERIFY(rows.size() > 2 && rows.size() < tw::test::ManyPageRows);
    // Lets pending events run before the notice is looked for at the top of the list.
    QCoreApplication::processEvents();
    const QString said = cellsOf(fx->eventList().row(0)).value(1);
    QVERIFY2(said == "History not saved: " + QDir::toNativeSeparators(file) + " is damaged",
             qPrintable(said));
    fx->AddEventRowNow({"TRADINGVIEW", "SIGNAL", "LONG", "after the damage"});
    fx.form.reset();

    // The newest pages are sound and hold nothing written after the damage showed.
    HistoryStore reader;
    QVERIFY(!reader.open(file, HistoryStore::Mode::ReadOnly));
    for (const auto& row : reader.newestBefore(HistoryStore::Newest, 10))
        QVERIFY(!row.subItems.contains("after the damage") && !row.caption.contains("damaged"));
}

void TestEventHistory::exportFromTheContextMenu() {
    const QString file = store("menu.sqlite");
    const QString csv = dir_.filePath("menu.csv");
    FormFixture fx(withHistory(file));
    addRowsOfEveryKind(*fx);
    int asked = 0;
    // Stands in for the file dialog, which would otherwise wait for a user, and counts how often
    // it is asked.
    fx->ExportFileDialog = [&] {
        ++asked;
        return csv;
    };
    // With this policy Qt builds the menu from the widget's own actions, so triggering the action
    // does what choosing the entry would.
    QCOMPARE(fx.control<tw::EventListView>("LstMarketSentiment")->contextMenuPolicy(),
             Qt::ActionsContextMenu);
    auto* exportAction = fx.control<tw::EventListView>("LstMarketSentiment")
                             ->findChild<QAction*>("actExportHistory");
    QVERIFY(exportAction);
    QCOMPARE(exportAction->text(), QString("Export to CSV…"));
    QVERIFY(exportAction->isEnabled());
    exportAction->trigger();
    QCOMPARE(asked, 1);

    const QByteArray text = bytesOf(csv);
    QVERIFY(text.startsWith("UTC time,Event time,Round time,Contracts bought,Contracts sold,"
                            "Sentiment\r\n"));
    // 1 + 6 + 1 = 8 line breaks, the six rows being the listener and the five added ones.
    QCOMPARE(text.count("\r\n"), 1 + 6 + 1); // header, rows, the line break in a message
    // Oldest first: the listener row of the start, the signal last.
    const QList<QByteArray> lines = text.split('\n');
    QVERIFY2(lines.at(1).contains(",Socket,listening,"), lines.at(1).constData());
    // The field is enclosed in quotes and the quotes inside it are doubled, while its line break
    // and the non-ASCII letters stay as they are.
    QVERIFY(text.contains("\"Breakout, \"\"strong\"\"\r\nnext ü €\""));

    // Cancelled: nothing written, nothing said.
    QFile::remove(csv);
    QString shown;
    fx->ErrorBox = [&](const QString& message) { shown = message; };
    // An empty name is how the dialog reports that the user cancelled.
    fx->ExportFileDialog = [] { return QString(); };
    exportAction->trigger();
    QVERIFY(!QFile::exists(csv));
    QVERIFY(shown.isEmpty());
}

void TestEventHistory::failedExportIsReported() {
    FormFixture fx(withHistory(store("failed.sqlite")));
    QString shown;
    fx->ErrorBox = [&](const QString& message) { shown = message; };
    // The file's folder does not exist, so opening it for writing fails even for root, unlike a
    // test based on permissions.
    fx->ExportFileDialog = [this] { return dir_.filePath("no such folder/out.csv"); };
    fx->ExportHistoryClick(nullptr);
    QVERIFY2(shown.startsWith("Cannot export the history: cannot write "), qPrintable(shown));
    QVERIFY(shown.contains("no such folder"));
}

// Each settings file its own store: whales.ini keeps the name it always
// had, any other file's store is named after it, so two files in one
// folder never share one; the usual settings file keeps the data folder.
void TestEventHistory::historyBelongsToItsSettingsFile_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("portable");
    QTest::addColumn<QString>("history");
    // When portable is false the default path is expected, whatever folder the settings file is
    // in.
    QTest::newRow("usual file") << "/home/u/.config/tidewatch/whales.ini" << false
                                << HistoryStore::defaultPath();
    QTest::newRow("whales.ini beside the program or --config")
        << "/opt/tw/whales.ini" << true << "/opt/tw/history.sqlite";
    // The full name including its suffix is kept, so "btc.ini" and the plain "btc" further down
    // get different stores.
    QTest::newRow("another --config") << "/desk/btc.ini" << true << "/desk/btc.ini.history.sqlite";
    QTest::newRow("its neighbour") << "/desk/eth.ini" << true << "/desk/eth.ini.history.sqlite";
    QTest::newRow("no suffix") << "/desk/btc" << true << "/desk/btc.history.sqlite";
    // A relative settings path gives a relative store path; it is not resolved against a folder.
    QTest::newRow("relative") << "desk.conf" << true << "desk.conf.history.sqlite";
}

void TestEventHistory::historyBelongsToItsSettingsFile() {
    QFETCH(QString, settings);
    QFETCH(bool, portable);
    // QTEST compares the result with the current row's "history" column, so that column needs no
    // QFETCH.
    QTEST(tw::historyFilePath(settings.toStdString(), portable), "history");
}

// Unlike the appless variant, this creates the application object that the form's widgets and
// event processing need.
QTEST_MAIN(TestEventHistory)
#include "tst_event_history.moc"
