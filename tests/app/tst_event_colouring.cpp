// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventListModel.h"
#include "EventListView.h"
#include "FormFixture.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using tw::test::FormFixture;

// Adds rows through the main window and asks the list view which style it would use for a cell, so
// nothing has to be shown or grabbed. The cell in column 4 takes its colours from the words in the
// row, while chkNoColors turns this off whenever a style is read. Each test builds its own
// FormFixture, sets the box itself and looks at row 0. The last test takes the longer path, where
// the window writes the row itself at the end of a whale count.
class TestEventColouring : public QObject {
    Q_OBJECT
private slots:
    void onlyTheSentimentCellIsColoured();
    void noColorsKeepsTheListsLook();
    void rowWithoutSentimentKeepsTheListsLook();
    void signalRows_data();
    void signalRows();
    void summaryRowFromTheWhaleWindowIsPainted();
};

namespace {

// All three properties must match. Silver and black are the list's look under a light palette;
// with a dark palette the same cell would not count as plain.
bool isPlain(const tw::CellStyle& s) {
    return s.background == tw::clSilver && s.textColor == tw::clBlack && !s.bold;
}

} // namespace

void TestEventColouring::onlyTheSentimentCellIsColoured() {
    FormFixture fx;
    fx.control<tw::TCheckBox>("chkNoColors")->setChecked(false);
    // Sub-items fill the columns from 1 on, so the fourth of them, the sentiment word, lands in
    // column 4.
    fx->AddEventRowNow({u"00:00:10"_s, u"1.00"_s, u"2,000,000.00"_s, u"Extremely Bearish"_s});
    for (int column = 0; column < 4; ++column)
        QVERIFY2(isPlain(fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(0, column)),
                 qPrintable(QString::number(column)));
    const tw::CellStyle cell = fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(0, 4);
    QCOMPARE(cell.background, tw::clSellers);
    QCOMPARE(cell.textColor, tw::clWhite);
    QVERIFY(!cell.bold);
}

void TestEventColouring::noColorsKeepsTheListsLook() {
    FormFixture fx;
    fx->AddEventRowNow({u"00:00:10"_s, u"5,000,000.00"_s, u"0.00"_s, u"Raging Bull"_s});
    fx.control<tw::TCheckBox>("chkNoColors")->setChecked(true);
    QVERIFY(isPlain(fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(0, 4)));
    // Read live: the next drawing follows the box.
    fx.control<tw::TCheckBox>("chkNoColors")->setChecked(false);
    const tw::CellStyle cell = fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(0, 4);
    QCOMPARE(cell.background, tw::clBuyers);
    // Bold depends on the word: "Raging Bull" is bold, while "Extremely Bearish" in the test above
    // is coloured but not bold.
    QVERIFY(cell.bold);
}

void TestEventColouring::rowWithoutSentimentKeepsTheListsLook() {
    FormFixture fx;
    fx.control<tw::TCheckBox>("chkNoColors")->setChecked(false);
    // Three sub-items end at column 3, so column 4 has no word to colour by and must fall back to
    // the plain look.
    fx->AddEventRowNow({u"00:00:10"_s, u"5.00"_s, u"0.00"_s});
    for (int column = 0; column <= 4; ++column)
        QVERIFY(isPlain(fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(0, column)));
    // Rows past the end are not an error either.
    QVERIFY(isPlain(
        fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(fx->eventList().count(), 4)));
}

void TestEventColouring::signalRows_data() {
    QTest::addColumn<QStringList>("subItems");
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("textColor");
    QTest::addColumn<bool>("bold");
    QTest::newRow("LONG") << QStringList{u"TradingView"_s, u"Signal"_s, u"LONG"_s, u"go"_s}
                          << 16753920u << uint{tw::clBlack} << true;
    QTest::newRow("SHORT") << QStringList{u"TradingView"_s, u"Signal"_s, u"SHORT"_s, u"go"_s}
                           << 33023u << uint{tw::clBlack} << true;
    // Two words act on one cell: LONG decides the background, while "Bearish" turns the text from
    // black to white.
    QTest::newRow("Bearish under LONG")
        << QStringList{u"TradingView"_s, u"Signal"_s, u"LONG"_s, u"Bearish"_s} << 16753920u
        << uint{tw::clWhite} << true;
    // The third sub-item is neither LONG nor SHORT and the fourth is no sentiment word, so the
    // cell stays plain.
    QTest::newRow("error row") << QStringList{u"Error"_s, u"reading"_s, u"signal"_s, u"x"_s}
                               << uint{tw::clSilver} << uint{tw::clBlack} << false;
}

void TestEventColouring::signalRows() {
    QFETCH(QStringList, subItems);
    QFETCH(uint, background);
    QFETCH(uint, textColor);
    QFETCH(bool, bold);
    FormFixture fx;
    fx.control<tw::TCheckBox>("chkNoColors")->setChecked(false);
    fx->AddEventRowNow(subItems);
    const tw::CellStyle cell = fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(0, 4);
    QCOMPARE(cell.background, background);
    QCOMPARE(cell.textColor, textColor);
    QCOMPARE(cell.bold, bold);
}

void TestEventColouring::summaryRowFromTheWhaleWindowIsPainted() {
    FormFixture fx;
    fx.control<tw::TCheckBox>("chkNoColors")->setChecked(false);
    fx->WhaleStep(150000, u"Buy"_s);
    // Nine timer steps bring the window to its end, where it adds the summary row. With a single
    // buy and no sells, the word is "Bullish".
    for (int i = 0; i < 9; ++i)
        fx->PurchaseCounterTimer(fx->PurchaseCounter);
    // value() gives an empty string if the row has fewer sub-items, so a wrong row fails the
    // comparison without an out-of-range access.
    QCOMPARE(fx->eventList().row(0).subItems.value(3), u"Bullish"_s);
    QCOMPARE(fx.control<tw::EventListView>("LstMarketSentiment")->styleFor(0, 4).background,
             tw::clBuyers);
}

QTEST_MAIN(TestEventColouring)
#include "tst_event_colouring.moc"
