/*
 * Tests the table model that pages history rows out of a store. Before each test, init opens a
 * fresh store in its own file, and cleanup drops it afterwards. A test fills the store, builds a
 * model on the raw store pointer and drives it as a view would, with canFetchMore, then fetchMore,
 * then cell reads. Rows are expected newest first, so the last one appended sits at index 0.
 */
#include "HistoryPageModel.h"
#include "HistoryStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using tw::history::HistoryPageModel;
using tw::history::HistoryRow;
using tw::history::HistoryStore;
using tw::history::RowKind;

class TestHistoryPageModel : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fetchesPagesAsAsked_data();
    void fetchesPagesAsAsked();
    void showsCellsAsStored();
    void newRowsOnTopAreNotFetchedAgain();
    void clearEndsFetching();
    void closedStoreHasNothingToFetch();

private:
    void fill(int rows);
    // Declared before the store, so it is destroyed after it and the folder outlives any open
    // file.
    QTemporaryDir dir_;
    std::unique_ptr<HistoryStore> store_;
};

// open returns an error on failure, hence the negation. The data tag is part of the file name, so
// data rows of one test do not share a store.
void TestHistoryPageModel::init() {
    store_ = std::make_unique<HistoryStore>();
    QVERIFY(!store_->open(dir_.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                                        QString::fromLatin1(QTest::currentDataTag()))));
}

void TestHistoryPageModel::cleanup() {
    store_.reset();
}

// Row i has i as both time and caption, so the caption alone tells where a row belongs.
void TestHistoryPageModel::fill(int rows) {
    for (int i = 0; i < rows; ++i)
        QVERIFY(store_->append(i, QString::number(i), {"r", "b", "s", "w"}, RowKind::Summary));
}

void TestHistoryPageModel::fetchesPagesAsAsked_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QList<int>>("rowCounts"); // after each fetchMore
    // Even an empty store offers one fetch, because only asking shows that nothing is there.
    QTest::newRow("empty") << 0 << 200 << QList<int>{0};
    QTest::newRow("less than a page") << 5 << 200 << QList<int>{5};
    // A full page does not tell that it was the last, so one more fetch that adds nothing is
    // expected. With 450 rows the third page holds only 50 and ends fetching at once.
    QTest::newRow("exactly a page") << 200 << 200 << QList<int>{200, 200};
    QTest::newRow("several pages") << 450 << 200 << QList<int>{200, 400, 450};
}

void TestHistoryPageModel::fetchesPagesAsAsked() {
    QFETCH(int, stored);
    QFETCH(int, pageSize);
    QFETCH(QList<int>, rowCounts);
    fill(stored);
    HistoryPageModel model(store_.get());
    model.setPageSize(pageSize);
    QCOMPARE(model.rowCount(), 0);
    for (int expected : rowCounts) {
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), expected);
    }
    QVERIFY(!model.canFetchMore({}));
    for (int i = 0; i < model.rowCount(); ++i) // newest first, no gaps
        QCOMPARE(model.index(i, 0).data().toString(), QString::number(stored - 1 - i));
}

void TestHistoryPageModel::showsCellsAsStored() {
    QVERIFY(store_->append(1, "Socket error", {QString(), QString(), "Unable to listen on port 80"},
                           RowKind::Listener));
    QVERIFY(
        store_->append(2, "12:00", {"00:00:21", "1,250,000.00", "400,000.00"}, RowKind::Summary));
    HistoryPageModel model(store_.get());
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 5);
    // Caption plus four sub-items make five columns; null and absent sub-items both read as empty
    // text.
    const QStringList newest{"12:00", "00:00:21", "1,250,000.00", "400,000.00", ""};
    const QStringList oldest{"Socket error", "", "", "Unable to listen on port 80", ""};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(model.index(0, c).data().toString(), newest.at(c));
        QCOMPARE(model.index(1, c).data().toString(), oldest.at(c));
    }
    QCOMPARE(model.row(0).subItems.size(), 3); // no sentiment word, no fifth cell
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Contracts bought"));
}

void TestHistoryPageModel::newRowsOnTopAreNotFetchedAgain() {
    fill(3);
    HistoryPageModel model(store_.get());
    // A row arrives before the view asked for the first page.
    const auto id = store_->append(100, "live", {}, RowKind::Notice);
    QVERIFY(id);
    // The row is already stored, so a first fetch starting at the newest row would give live,
    // live, 2, 1, 0.
    model.prependRow({*id, 100, "live", {}, RowKind::Notice});
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList captions;
    for (int i = 0; i < model.rowCount(); ++i)
        captions << model.index(i, 0).data().toString();
    QCOMPARE(captions, (QStringList{"live", "2", "1", "0"}));
}

void TestHistoryPageModel::clearEndsFetching() {
    fill(10);
    HistoryPageModel model(store_.get());
    model.setPageSize(4);
    // Loads four of ten rows, so clear has to end fetching while six still wait in the store.
    model.fetchMore({});
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clear();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canFetchMore({}));
    model.reload();
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("9"));
}

void TestHistoryPageModel::closedStoreHasNothingToFetch() {
    store_->close();
    HistoryPageModel model(store_.get());
    QVERIFY(!model.canFetchMore({}));
    // A row that was not stored can still be shown, here with id 0.
    model.prependRow({0, 1, "History not saved: reason", {}, RowKind::Notice});
    QCOMPARE(model.rowCount(), 1);
}

QTEST_GUILESS_MAIN(TestHistoryPageModel)
#include "tst_history_page_model.moc"
