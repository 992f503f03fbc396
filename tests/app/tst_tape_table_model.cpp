// SPDX-License-Identifier: GPL-3.0-or-later
// The tape's table model: cell texts, and new rows inserted at the top with
// the oldest removed at the bottom (a selected row stays where it is), a
// filter resetting the table.

#include "Radar.h"
#include "TapeTableModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Venue, symbol, price and the four fills are fixed, so a test varies just side and amount; the
// cell texts expected in cells() depend on these values.
tw::TakerOrder order(tw::TakerSide side, double usd) {
    tw::TakerOrder o;
    o.venue = "okx";
    o.symbol = "BTC-USDT-SWAP";
    o.side = side;
    o.usd = usd;
    o.price = 96393.25;
    o.fills = 4;
    return o;
}

// Milliseconds since the epoch at a midnight in UTC, so T0 + 5 reads 00:00:00.005; the expected
// time texts need a clock shown in UTC.
constexpr std::int64_t T0 = 1'767'225'600'000;

} // namespace

class TestTapeTableModel : public QObject {
    Q_OBJECT
private slots:
    void cells() {
        tw::radar::Radar radar;
        radar.order(order(tw::TakerSide::Buy, 1'250'000), true, T0 + 5);
        radar.liquidation({"okx", "BTC-USDT-SWAP", tw::LiquidatedSide::Short, 300'000, 97000, 0},
                          T0 + 6);
        // The model is made after both entries and is not refreshed, so its constructor must take
        // in what the tape already holds.
        tw::TapeTableModel model(radar.tape());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 8);
        // The later entry is row 0. A liquidation has no fills, so that cell stays empty; the last
        // cell is the tier reached, 250k for $300k and 1M for $1.25M.
        QCOMPARE(model.rowText(0),
                 QStringLiteral(
                     "00:00:00.006\tOKX\tBTC-USDT-SWAP\tShort liquidated\t$300k\t97,000\t\t250k"));
        QCOMPARE(model.rowText(1),
                 QStringLiteral("00:00:00.005\tOKX\tBTC-USDT-SWAP\tBuy\t$1.25M\t96,393.25\t4\t1M"));
        QCOMPARE(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("USD"));
        QCOMPARE(model.data(model.index(1, tw::TapeTableModel::Usd), Qt::ToolTipRole).toString(),
                 QStringLiteral("1250000 USD"));
        QVERIFY(model.data(model.index(1, tw::TapeTableModel::Side), Qt::BackgroundRole).isValid());
    }

    void newRowsAtTheTop() {
        tw::radar::Radar radar;
        tw::TapeTableModel model(radar.tape());
        // The row signals carry parent, first and last, so arguments 1 and 2 below are the first
        // and last row.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(!model.refresh()); // nothing new

        radar.order(order(tw::TakerSide::Buy, 200'000), true, T0);
        radar.order(order(tw::TakerSide::Sell, 300'000), true, T0 + 1);
        QVERIFY(model.refresh());
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 1);
        QCOMPARE(model.rowCount(), 2);

        // All but one row new: the oldest leaves at the bottom.
        const int bound = int(tw::radar::WhaleTape::Bound);
        // With a bound of 5,000, 4,999 new rows go in at 0 to 4998 and push the two old ones to
        // 4999 and 5000. Row 5000 is then one too many, so the removal is numbered after the
        // insert.
        for (int i = 0; i < bound - 1; ++i)
            radar.order(order(tw::TakerSide::Buy, 100'000 + i), true, T0 + 2 + i);
        QVERIFY(model.refresh());
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.at(1).at(2).toInt(), bound - 2);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), bound);
        QCOMPARE(removed.at(0).at(2).toInt(), bound);
        QCOMPARE(model.rowCount(), bound);
        QCOMPARE(reset.size(), 0);
        // More new rows than the tape keeps: still the tape's rows, newest first.
        for (int i = 0; i < bound; ++i)
            radar.order(order(tw::TakerSide::Buy, 100'000 + i), true, T0 + 6000 + i);
        QVERIFY(model.refresh());
        QCOMPARE(model.rowCount(), bound);
        QVERIFY(model.rowText(0).contains("$105k")); // 100,000 + 4,999
        // Counted afresh, because the test leaves open whether a full turnover resets the model.
        const qsizetype resets = reset.size();

        tw::radar::TapeFilter sells;
        sells.side = tw::TakerSide::Sell;
        // The one earlier sell has been pushed out by the buys, so this filter matches nothing;
        // refresh() must still report a change although no order came.
        radar.tape().setFilter(sells);
        QVERIFY(model.refresh());
        QCOMPARE(reset.size(), resets + 1);
        QCOMPARE(model.rowCount(), 0);
        radar.order(order(tw::TakerSide::Sell, 400'000), true, T0 + 20000);
        QVERIFY(model.refresh());
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(reset.size(), resets + 1); // an insert, not a reset
    }
};

QTEST_GUILESS_MAIN(TestTapeTableModel)
#include "tst_tape_table_model.moc"
