// SPDX-License-Identifier: GPL-3.0-or-later
// The event list as a user reads it: a cell cut off shows its whole text as
// a tooltip, and the columns share the width until the user drags one.

#include "EventListModel.h"
#include "EventListView.h"
#include "FormFixture.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

using tw::test::FormFixture;

namespace {

// Drives the event list with hand-made mouse and help events and changed palettes, then reads back
// its widths, tooltips and styles. The tests that depend on geometry show the window and wait
// until it is exposed, because column widths follow from the laid-out viewport. Rows go in through
// the main window, with the newest at row 0 and sub-item n in column n + 1. The palette test
// changes the look of the whole application and sets the former palette again at its end.
const QString LongText = QStringLiteral("Replay failed: cannot read /home/trader/sessions/") +
                         QString(60, u'x') + QStringLiteral("/evening.txt");

tw::EventListView* listOf(FormFixture& fx) {
    return fx.control<tw::EventListView>("LstMarketSentiment");
}

// Drags the right edge of a column's header section by dx, as a mouse does.
void dragColumnEdge(QHeaderView* header, int column, int dx) {
    QWidget* target = header->viewport();
    // The last pixel inside the section, where the header takes a press as a resize: a section
    // starting at 0 and 100 wide gives 99.
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const QPoint from(edge, header->height() / 2);
    const QPoint to = from + QPoint(dx, 0);
    const auto send = [target](QEvent::Type type, QPoint at, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
        // The event carries local and global positions that agree. sendEvent delivers it directly,
        // so the new width is in place when the helper returns.
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // The order follows a real drag: hover, press, move, release. Moves name no button of their
    // own but report the left one as held, and the release reports none held.
    send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class TestEventListView : public QObject {
    Q_OBJECT
private slots:
    void clippedCellsGiveTheirText_data();
    void clippedCellsGiveTheirText();
    void tooltipShowsTheWholeText();
    void columnsShareTheWidthUntilTheUserDrags();
    void followsADarkPalette_data();
    void followsADarkPalette();
};

// Covers the caption column, a middle column and the last one, since column 0 is filled from the
// caption and the others from the sub-items.
void TestEventListView::clippedCellsGiveTheirText_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("clipped");
    QTest::newRow("short caption") << 0 << QStringLiteral("1/1/27 1:00:00 AM") << false;
    QTest::newRow("long sub-item") << 1 << LongText << true;
    QTest::newRow("long word in the sentiment column") << 4 << LongText << true;
    QTest::newRow("short word") << 4 << QStringLiteral("Bullish") << false;
    QTest::newRow("empty") << 2 << QString() << false;
}

void TestEventListView::clippedCellsGiveTheirText() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, clipped);
    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    // Filled to full length with empty strings, so that the index column - 1 exists; column 4
    // writes to index 3.
    QStringList subItems(tw::EventListModel::MaxSubItems, QString());
    QString caption = QStringLiteral("caption");
    if (column == 0)
        caption = text;
    else
        subItems[column - 1] = text;
    fx->AddEventRow(caption, subItems);
    tw::EventListView* list = listOf(fx);
    const QModelIndex cell = list->model()->index(0, column);
    QCOMPARE(list->clippedText(cell), clipped ? text : QString());

    // Wide enough, nothing is cut off any more.
    if (clipped) {
        // Twice the width of the text leaves ample room for the cell's margins, so the result does
        // not depend on the style's exact padding.
        list->header()->resizeSection(column, list->fontMetrics().horizontalAdvance(text) * 2);
        QCOMPARE(list->clippedText(cell), QString());
    }
}

void TestEventListView::tooltipShowsTheWholeText() {
    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    fx->AddEventRowNow({LongText});
    // This second row goes on top and pushes the long text down to row 1.
    fx->AddEventRowNow({QStringLiteral("short")});
    tw::EventListView* list = listOf(fx);
    // Asks for the tooltip at the middle of the cell in column 1, as Qt does when the mouse rests
    // there.
    const auto askAt = [list](int row) {
        const QPoint at = list->visualRect(list->model()->index(row, 1)).center();
        QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
    };
    // The long text comes first so that a tooltip is up; only then can the short cell below prove
    // that it takes the tooltip away.
    askAt(1);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), LongText);
    askAt(0);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestEventListView::columnsShareTheWidthUntilTheUserDrags() {
    FormFixture fx;
    fx->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    tw::EventListView* list = listOf(fx);
    QHeaderView* header = list->header();
    // Integer division leaves a remainder, so a few pixels of difference are allowed. With five
    // columns in 503 pixels, for example, the share is 100 and 3 pixels are left over.
    const auto sharesTheWidth = [&] {
        const int share = list->viewport()->width() / tw::EventListModel::ColumnCount;
        for (int i = 0; i < tw::EventListModel::ColumnCount; ++i)
            if (std::abs(header->sectionSize(i) - share) > tw::EventListModel::ColumnCount)
                return false;
        return true;
    };
    QVERIFY(sharesTheWidth());
    // The sections have to be interactive for a drag to work; a stretching header would share the
    // width but refuse the mouse.
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    fx->resize(fx->width() + 200, fx->height());
    QTRY_VERIFY(sharesTheWidth());
    // The list's own resizing must not count as the user's, or the columns would stop following
    // the window after its first change of size.
    QVERIFY(!list->columnsSizedByUser());

    const int before = header->sectionSize(0);
    dragColumnEdge(header, 0, 80);
    QVERIFY(list->columnsSizedByUser());
    QCOMPARE(header->sectionSize(0), before + 80);
    // The user's width stays when the window changes size.
    fx->resize(fx->width() - 100, fx->height());
    // Gives a delayed resize the chance to run. Comparing at once could pass before the list had
    // reacted.
    QTest::qWait(20);
    QCOMPARE(header->sectionSize(0), before + 80);
}

void TestEventListView::followsADarkPalette_data() {
    QTest::addColumn<QStringList>("subItems");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("paletteBackground");
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("text");
    // Only a filler: rows with paletteBackground set are compared with the palette's colours,
    // never with this value.
    const uint themed = 0; // the palette's base and text
    QTest::newRow("caption") << QStringList{"Socket", "listening", "for alerts ", "on port 80"} << 0
                             << true << themed << themed;
    QTest::newRow("no sentiment word")
        << QStringList{"0:00:11", "1.00", "2.00"} << 4 << true << themed << themed;
    // A cell coloured by its word keeps both of its colours in the dark. Taking the light palette
    // text on this background would make the word hard to read.
    QTest::newRow("bullish keeps black on light blue")
        << QStringList{"0:00:11", "500,004.00", "0.00", "Bullish"} << 4 << false
        << uint{tw::clBuyers} << uint{tw::clBlack};
    QTest::newRow("borish keeps black on white")
        << QStringList{"0:00:11", "1.00", "1.00", "Borish"} << 4 << false << uint{tw::clWhite}
        << uint{tw::clBlack};
    QTest::newRow("bearish keeps white on orange red")
        << QStringList{"0:00:11", "0.00", "500,004.00", "Bearish"} << 4 << false
        << uint{tw::clSellers} << uint{tw::clWhite};
}

void TestEventListView::followsADarkPalette() {
    QFETCH(QStringList, subItems);
    QFETCH(int, column);
    QFETCH(bool, paletteBackground);
    QFETCH(uint, background);
    QFETCH(uint, text);
    const QPalette light = QApplication::palette();
    FormFixture fx;
    tw::EventListView* list = listOf(fx);
    fx->AddEventRowNow(subItems);
    // The light palette of the platform: the list's silver and black.
    const tw::CellStyle before = list->styleFor(0, column);
    // Only cells without a word are checked here; the coloured ones have the same look under both
    // palettes.
    if (paletteBackground) {
        QCOMPARE(uint{before.background}, uint{tw::clSilver});
        QCOMPARE(uint{before.textColor}, uint{tw::clBlack});
    }

    QPalette dark = light;
    // Base and Window differ, as do Text and WindowText, so a list that reads the wrong role fails
    // the comparison.
    dark.setColor(QPalette::Base, QColor(0x20, 0x22, 0x24));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(dark);
    // The list learns of the new palette through events, so the test retries until its look has
    // changed before it reads any cell.
    QTRY_COMPARE(uint{list->look().background}, uint{tw::rgbColor(0x20, 0x22, 0x24)});
    const tw::CellStyle style = list->styleFor(0, column);
    const tw::TColor darkBase = tw::rgbColor(0x20, 0x22, 0x24);
    const tw::TColor darkText = tw::rgbColor(0xE0, 0xE0, 0xE0);
    QCOMPARE(uint{style.background}, paletteBackground ? uint{darkBase} : background);
    QCOMPARE(uint{style.textColor}, paletteBackground ? uint{darkText} : text);
    // The space below the rows is the dark base too.
    QCOMPARE(list->viewport()->palette().color(QPalette::Base), QColor(0x20, 0x22, 0x24));
    // Grabs what is really painted. The single row sits at the top, so a pixel three above the
    // bottom edge lies in the empty space.
    const QImage shot = list->viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() - 3).rgb(),
             QColor(0x20, 0x22, 0x24).rgb());

    // And back to the light look with the light palette.
    QApplication::setPalette(light);
    QTRY_COMPARE(uint{list->styleFor(0, column).background},
                 paletteBackground ? uint{tw::clSilver} : background);
}

QTEST_MAIN(TestEventListView)
#include "tst_event_list_view.moc"
