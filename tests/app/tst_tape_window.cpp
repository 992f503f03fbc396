// SPDX-License-Identifier: GPL-3.0-or-later
// The whale tape in the window: hidden until the "Tape" button opens it
// beside the chart, remembered with its filters in [tape], fed by the trade
// and liquidation paths and filled from the history at start, its flow
// line, a row copied, the tape exported as CSV, and a table to assistive
// technology. With the pane closed the page is laid out as before.

#include "ChartHistory.h"
#include "FormFixture.h"
#include "IniFile.h"
#include "Radar.h"
#include "TapePane.h"
#include "TapeTableModel.h"
#include "unit1.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

// With autoconnect off, the tests supply the orders themselves. A text passed in replaces the
// default whole, so it has to carry its own autoconnect line.
FormOptions quiet(QByteArray ini = "[default]\nautoconnect=0\n") {
    FormOptions options;
    options.iniText = std::move(ini);
    return options;
}

tw::TakerOrder order(const char* venue, const char* symbol, tw::TakerSide side, double usd,
                     double price = 96393.3, std::uint32_t fills = 1) {
    tw::TakerOrder o;
    o.venue = venue;
    o.symbol = symbol;
    o.side = side;
    o.usd = usd;
    o.price = price;
    o.fills = fills;
    return o;
}

// Loads the settings file again on each call, so a check sees what has been written to disk and
// not what the form holds in memory. A key that is not there gives an empty optional.
std::optional<std::string> iniValue(const FormFixture& fx, const char* section, const char* key) {
    return tw::IniFile::load(fx.settingsPath().toStdString()).value(section, key);
}

// Newest row first, as the model has them. The time is cut off because orderPassed() is given
// none, so a test cannot know it beforehand.
QStringList rows(const tw::TapeTableModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.rowText(r).section(u'\t', 1); // without the local time
    return out;
}

} // namespace

class TestTapeWindow : public QObject {
    Q_OBJECT
private slots:
    void hiddenUntilOpenedThenRemembered() {
        QByteArray written;
        {
            // This form lives in a scope of its own; its settings are read out as bytes before it
            // ends, and they are all that the second form gets from it.
            FormFixture fx(quiet());
            auto* pane = fx.control<tw::TapePane>("TapePane1");
            auto* button = fx.control<QPushButton>("cmdTape");
            QCOMPARE(button->text(), QStringLiteral("Tape"));
            QVERIFY(button->toolTip().endsWith(u" (Ctrl+T)"));
            QVERIFY(pane->isHidden());
            QVERIFY(fx.control<QWidget>("RadarRow")->isHidden()); // chart and tape closed
            // Until the pane is first opened the key is absent, not 0.
            QVERIFY(!iniValue(fx, "tape", "shown"));
            button->click();
            QVERIFY(!pane->isHidden());
            QCOMPARE(iniValue(fx, "tape", "shown"), std::optional<std::string>("1"));
            fx.control<QComboBox>("cboTapeSide")->setCurrentIndex(2);
            auto* minimum = fx.control<QLineEdit>("edtTapeMinimum");
            minimum->setText("250k");
            // setText() does not emit editingFinished, so the test emits it to have the text taken
            // up as if the user had left the field.
            emit minimum->editingFinished();
            QCOMPARE(iniValue(fx, "tape", "side"), std::optional<std::string>("sell"));
            // The typed 250k is saved as the plain number 250000, while the field of the next form
            // shows the short text again.
            QCOMPARE(iniValue(fx, "tape", "minimum"), std::optional<std::string>("250000"));
            // A minimum that does not read keeps the filter and says why.
            minimum->setText("lots");
            emit minimum->editingFinished();
            QCOMPARE(iniValue(fx, "tape", "minimum"), std::optional<std::string>("250000"));
            QVERIFY2(minimum->toolTip().contains("not an amount"), qPrintable(minimum->toolTip()));
            // Saving the [tape] keys must leave the other sections as they were; the second form
            // also relies on this line to stay unconnected.
            QCOMPARE(iniValue(fx, "default", "autoconnect"), std::optional<std::string>("0"));
            QFile ini(fx.settingsPath());
            QVERIFY(ini.open(QIODevice::ReadOnly));
            written = ini.readAll();
        }
        // Nothing is clicked here: the pane's visibility, side and minimum have to come from the
        // saved text alone.
        FormFixture again(quiet(written));
        auto* pane = again.control<tw::TapePane>("TapePane1");
        QVERIFY(!pane->isHidden());
        QVERIFY(pane->filter().side == tw::TakerSide::Sell);
        QCOMPARE(pane->filter().minimumUsd, 250000.0);
        QCOMPARE(again.control<QLineEdit>("edtTapeMinimum")->text(), QStringLiteral("250k"));
    }

    void fedByTheTradeAndLiquidationPaths() {
        FormFixture fx(quiet());
        fx.control<QPushButton>("cmdTape")->click();
        auto* pane = fx.control<tw::TapePane>("TapePane1");
        fx->orderPassed(order("bitmex", "XBTUSD", tw::TakerSide::Buy, 150'000, 64100), true, true);
        // With the first flag false the order stays off the tape but still counts in the flow: it
        // is missing from the rows below, yet the flow line says sold $20k.
        fx->orderPassed(order("bitmex", "XBTUSD", tw::TakerSide::Sell, 20'000, 64000), false, true);
        // A liquidation gets a row but no part in the flow: net is 150k - 20k = +$130k, without
        // these 300k.
        fx->liquidationShown({"bitmex", "XBTUSD", tw::LiquidatedSide::Long, 300'000, 63900, 0});
        fx->orderPassed(order("binance", "ETHUSDT", tw::TakerSide::Sell, 1'250'000, 3300.5, 13),
                        true, false);
        // The test refreshes the pane itself, with the present time, so the orders just passed
        // fall within the one-minute flow.
        pane->refresh(QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(rows(*pane->model()),
                 (QStringList{"Binance\tETHUSDT\tSell\t$1.25M\t3,300.5\t13\t1M",
                              "BitMEX\tXBTUSD\tLong liquidated\t$300k\t63,900\t\t250k",
                              "BitMEX\tXBTUSD\tBuy\t$150k\t64,100\t1\t100k"}));
        // Rows that came after the first show widen their columns to their texts.
        const QFontMetrics metrics(pane->table()->font());
        // The last column is left out of the width check.
        for (int column = 0; column + 1 < pane->model()->columnCount(); ++column)
            for (int row = 0; row < pane->model()->rowCount(); ++row) {
                const QString text = pane->model()->index(row, column).data().toString();
                QVERIFY2(pane->table()->columnWidth(column) >= metrics.horizontalAdvance(text),
                         qPrintable(text));
            }
        // The flow line: every counted order of the first asset seen.
        QVERIFY2(pane->flowLabel()->text().startsWith(
                     "BTC 1 min: bought $150k, sold $20k, net +$130k · 5 min: "),
                 qPrintable(pane->flowLabel()->text()));
        // The entry is looked up by its data, so the test does not depend on the order of the
        // list. The choice narrows both the rows and the flow line.
        fx.control<QComboBox>("cboTapeAsset")
            ->setCurrentIndex(fx.control<QComboBox>("cboTapeAsset")->findData("ETH"));
        pane->refresh(QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(pane->model()->rowCount(), 1);
        QVERIFY(
            pane->flowLabel()->text().startsWith("ETH 1 min: bought $0, sold $1.25M, net -$1.25M"));
        // The accessible name has to follow each new text, or a screen reader would go on reading
        // the flow of the asset chosen before.
        QCOMPARE(pane->flowLabel()->accessibleName(), pane->flowLabel()->text());

        // Right-click: the row copied, the tape exported.
        pane->table()->setCurrentIndex(pane->model()->index(0, 0));
        pane->table()->findChild<QAction*>("actTapeCopyRow")->trigger();
        QVERIFY(QApplication::clipboard()->text().endsWith(
            "\tBinance\tETHUSDT\tSell\t$1.25M\t3,300.5\t13\t1M"));
        const QString csv = fx.dir.filePath("tape.csv");
        // The pane calls this for the file to write, so a fixed answer lets the export run with
        // nobody at the screen.
        pane->exportPath = [csv] { return csv; };
        pane->table()->findChild<QAction*>("actTapeExport")->trigger();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.startsWith("kind,time,time_ms,venue,market,asset,side,usd,price,fills,"
                                 "tier_usd,position\r\nwhale,"),
                 text.constData());
        // The file holds raw values where the table shows formatted ones: binance for Binance,
        // 1250000 for $1.25M. The last field, position, is empty for this order.
        QVERIFY2(text.contains(",binance,ETHUSDT,ETH,sell,1250000,3300.5,13,1000000,\r\n"),
                 text.constData());
        // One line end for the header and one for the single row; a second row would mean that the
        // export passed over the asset filter.
        QCOMPARE(text.count("\r\n"), 2); // the rows shown: ETH's one
    }

    void filledFromTheHistory() {
        // Declared before both forms, so the folder is removed after they have closed the store.
        QTemporaryDir stores;
        const QString store = stores.filePath("history.sqlite");
        {
            // The form ends with this scope, so its order can reach the next form only through the
            // store.
            FormOptions options = quiet();
            options.configure = [store](tw::AppConfig& config) { config.historyPath = store; };
            FormFixture fx(options);
            fx->orderPassed(order("bitmex", "XBTUSD", tw::TakerSide::Buy, 500'000, 64100), true,
                            true);
        }
        FormOptions options = quiet();
        options.configure = [store](tw::AppConfig& config) { config.historyPath = store; };
        FormFixture fx(options);
        auto* pane = fx.control<tw::TapePane>("TapePane1");
        // The pane is never opened in this test; refreshing it fills its model all the same.
        pane->refresh(QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(rows(*pane->model()), QStringList{"BitMEX\tXBTUSD\tBuy\t$500k\t64,100\t1\t250k"});
        // The store's own file is never written over by an export.
        pane->exportPath = [store] { return store; };
        QString error;
        pane->exportFailed = [&error](const QString& e) { error = e; };
        pane->table()->findChild<QAction*>("actTapeExport")->trigger();
        QVERIFY2(error.contains("history"), qPrintable(error));
    }

    void aTableToAssistiveTechnology() {
        FormFixture fx(quiet());
        fx.control<QPushButton>("cmdTape")->click();
        fx->orderPassed(order("bitmex", "XBTUSD", tw::TakerSide::Buy, 150'000, 64100), true, true);
        auto* pane = fx.control<tw::TapePane>("TapePane1");
        pane->refresh(QDateTime::currentMSecsSinceEpoch());
        // Qt keeps this interface in its cache and owns it, so the test must not delete it.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(pane->table());
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Whale tape"));
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 1);
        QCOMPARE(cells->columnCount(), 8);
        // Columns count from 0 with the time first, which puts USD at 4, the same place as in the
        // model; the cell's name is its shown text, $150k.
        QCOMPARE(cells->columnDescription(4), QStringLiteral("USD"));
        QCOMPARE(cells->cellAt(0, 4)->text(QAccessible::Name), QStringLiteral("$150k"));
    }
};

// Widgets, the clipboard and the accessibility interfaces need a full QApplication, which this
// macro creates.
QTEST_MAIN(TestTapeWindow)
#include "tst_tape_window.moc"
