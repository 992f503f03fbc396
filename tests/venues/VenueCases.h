// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a venue's frames through a fresh adapter and the order grouper the
// way a feed handles one read from the socket, and reads the files of
// constructed cases (tests/data/venues/*_synthetic.jsonl). Each line of
// such a file is one case:
//   {"case": name, "frames": [frame, ...], "kinds": ["Trades", ...],
//    "orders": [{"symbol", "side", "usd", "price", "time", "fills", "size", "taker"}, ...],
//    "threshold": usd, "whales": n}      (the last two optional)
// A frame that is an object or array is sent as written, byte for byte; a
// frame written as a string is sent as that string's text ("pong").

#include "JsonReader.h"
#include "OrderGrouper.h"
#include "VenueList.h"

#include <QFile>
#include <QTest>
#include <vector>

namespace tw::test {

using Orders = std::vector<TakerOrder>;

struct VenueRun {
    QStringList kinds;
    Orders orders;
};

struct VenueCase {
    QList<QByteArray> frames;
    QStringList kinds;
    Orders orders;
    double threshold = 0;
    int whales = -1; // orders at or above the threshold; -1: not checked
};

inline QString kindName(venues::MessageKind kind) {
    switch (kind) {
    case venues::MessageKind::Trades:
        return QStringLiteral("Trades");
    case venues::MessageKind::Snapshot:
        return QStringLiteral("Snapshot");
    case venues::MessageKind::Control:
        return QStringLiteral("Control");
    case venues::MessageKind::Unknown:
        return QStringLiteral("Unknown");
    case venues::MessageKind::Bad:
        return QStringLiteral("Bad");
    }
    return {};
}

inline std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// All frames are one read; the grouper is flushed once at the end.
inline VenueRun runFrames(std::string_view venue, const QList<QByteArray>& frames) {
    VenueRun run;
    const auto adapter = venues::makeAdapter(venue);
    if (!adapter)
        return run;
    // Every market the recordings hold, followed by one feed.
    venues::OrderGrouper grouper;
    std::vector<venues::TakerFill> fills;
    for (const QByteArray& frame : frames) {
        fills.clear();
        run.kinds << kindName(adapter->parse(view(frame), fills));
        for (const venues::TakerFill& fill : fills)
            grouper.add(fill, run.orders);
    }
    grouper.flush(run.orders);
    return run;
}

inline QList<QByteArray> readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QList<QByteArray> lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

// Lines first to last of a file, counted from 1.
inline QList<QByteArray> recordedLines(const QString& file, int first, int last) {
    return readLines(QStringLiteral(TW_TEST_DATA_DIR "/venues/") + file)
        .mid(first - 1, last - first + 1);
}

inline TakerOrder order(std::string_view venue, std::string_view symbol, TakerSide side, double usd,
                        double price, std::int64_t timeMs, std::uint32_t fills = 1,
                        std::int64_t size = 0) {
    TakerOrder o;
    o.venue = venue;
    o.symbol = symbol;
    o.side = side;
    o.usd = usd;
    o.price = price;
    o.timeMs = timeMs;
    o.fills = fills;
    o.size = size;
    return o;
}

// Taker orders of one venue as its tables write them.
struct VenueOrders {
    std::string_view venue;

    TakerOrder operator()(std::string_view symbol, TakerSide side, double usd, double price,
                          std::int64_t timeMs, std::uint32_t fills = 1,
                          std::int64_t size = 0) const {
        return order(venue, symbol, side, usd, price, timeMs, fills, size);
    }
};

inline void compareOrders(const Orders& actual, const Orders& expected) {
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const TakerOrder& a = actual[i];
        const TakerOrder& e = expected[i];
        // Which order differs, and how.
        const QByteArray at = "order " + QByteArray::number(qulonglong(i)) + ": " +
                              QByteArray::fromStdString(a.symbol) + " on " +
                              QByteArray::fromStdString(a.venue);
        QVERIFY2(a.venue == e.venue && a.symbol == e.symbol, at.constData());
        QVERIFY2(a.side == e.side, at.constData());
        QCOMPARE(a.usd, e.usd);
        QCOMPARE(a.price, e.price);
        QCOMPARE(a.timeMs, e.timeMs);
        QCOMPARE(a.fills, e.fills);
        QCOMPARE(a.size, e.size);
        QCOMPARE(QByteArray::fromStdString(std::string(a.taker.text())),
                 QByteArray::fromStdString(std::string(e.taker.text())));
    }
}

namespace detail {

inline double number(const json::Value& object, std::string_view name) {
    json::TextBuffer buffer;
    const std::string_view t = object.memberText(name, buffer);
    return QByteArray(t.data(), qsizetype(t.size())).toDouble();
}

inline QByteArray text(const json::Value& value) {
    json::TextBuffer buffer;
    const std::string_view t = value.textInto(buffer);
    return QByteArray(t.data(), qsizetype(t.size()));
}

inline VenueCase readCase(std::string_view venue, const json::Value& line) {
    VenueCase c;
    for (const json::Value frame : line.member("frames").elements())
        c.frames << text(frame);
    for (const json::Value kind : line.member("kinds").elements())
        c.kinds << QString::fromUtf8(text(kind));
    for (const json::Value o : line.member("orders").elements()) {
        json::TextBuffer buffer;
        const std::string symbol(o.memberText("symbol", buffer));
        const bool buy = o.memberText("side", buffer) == "Buy";
        c.orders.push_back(order(
            venue, symbol, buy ? TakerSide::Buy : TakerSide::Sell, number(o, "usd"),
            number(o, "price"), static_cast<std::int64_t>(number(o, "time")),
            static_cast<std::uint32_t>(o.hasMember("fills") ? o.member("fills").asInteger() : 1),
            o.hasMember("size") ? o.member("size").asInteger() : 0));
        c.orders.back().taker = WalletAddress(o.memberText("taker", buffer));
    }
    if (line.hasMember("whales")) {
        c.threshold = number(line, "threshold");
        c.whales = int(line.member("whales").asInteger());
    }
    return c;
}

} // namespace detail

} // namespace tw::test

Q_DECLARE_METATYPE(tw::test::VenueCase)
Q_DECLARE_METATYPE(tw::test::Orders)

namespace tw::test {

// One row per case of the file.
inline void addCaseRows(std::string_view venue, const QString& file) {
    QTest::addColumn<VenueCase>("venueCase");
    json::Document doc;
    for (const QByteArray& line : readLines(QStringLiteral(TW_TEST_DATA_DIR "/venues/") + file)) {
        const json::Value root = doc.parse(view(line));
        if (!root.exists())
            qFatal("unreadable case in %s: %s", qPrintable(file), line.constData());
        QTest::newRow(detail::text(root.member("case")).constData())
            << detail::readCase(venue, root);
    }
}

inline void checkCase(std::string_view venue, const VenueCase& c) {
    const VenueRun run = runFrames(venue, c.frames);
    QCOMPARE(run.kinds, c.kinds);
    compareOrders(run.orders, c.orders);
    if (c.whales >= 0) {
        int whales = 0;
        for (const TakerOrder& o : run.orders)
            whales += o.usd >= c.threshold;
        QCOMPARE(whales, c.whales);
    }
}

} // namespace tw::test

namespace tw::test {

// What a whole recording gives, worked out apart from this code from the
// venues' rules.
struct RecordedTotals {
    int trades = 0; // frames of each kind
    int snapshots = 0;
    int controls = 0;
    int orders = 0;
    int buys = 0;
    double buyUsd = 0;
    double sellUsd = 0;
    int fills = 0;
};

inline void checkTotals(std::string_view venue, const QString& file, const RecordedTotals& want) {
    const VenueRun run =
        runFrames(venue, readLines(QStringLiteral(TW_TEST_DATA_DIR "/venues/") + file));
    QCOMPARE(run.kinds.count(QStringLiteral("Trades")), want.trades);
    QCOMPARE(run.kinds.count(QStringLiteral("Snapshot")), want.snapshots);
    QCOMPARE(run.kinds.count(QStringLiteral("Control")), want.controls);
    QCOMPARE(run.kinds.size(), want.trades + want.snapshots + want.controls);
    RecordedTotals got;
    for (const TakerOrder& o : run.orders) {
        const bool buy = o.side == TakerSide::Buy;
        got.buys += buy;
        (buy ? got.buyUsd : got.sellUsd) += o.usd;
        got.fills += int(o.fills);
    }
    QCOMPARE(int(run.orders.size()), want.orders);
    QCOMPARE(got.buys, want.buys);
    QCOMPARE(got.buyUsd, want.buyUsd);
    QCOMPARE(got.sellUsd, want.sellUsd);
    QCOMPARE(got.fills, want.fills);
}

} // namespace tw::test

namespace tw::test {

// A table of recorded frames: lines first to last of a file (one read),
// the kinds they are and the taker orders they give.
inline void addRecordedColumns() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<Orders>("orders");
}

inline void checkRecordedRow(std::string_view venue) {
    QFETCH(QString, file);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, kinds);
    QFETCH(Orders, orders);
    const VenueRun run = runFrames(venue, recordedLines(file, first, last));
    QCOMPARE(run.kinds, kinds);
    compareOrders(run.orders, orders);
}

inline void checkCaseRow(std::string_view venue) {
    QFETCH(VenueCase, venueCase);
    checkCase(venue, venueCase);
}

} // namespace tw::test

namespace tw::test {

// Markets as an adapter takes them, and the messages it sends back as text.
inline std::vector<std::string> symbolNames(const QStringList& symbols) {
    std::vector<std::string> names;
    for (const QString& s : symbols)
        names.push_back(s.toStdString());
    return names;
}

inline QList<QByteArray> messageTexts(const std::vector<std::string>& messages) {
    QList<QByteArray> texts;
    for (const std::string& m : messages)
        texts << QByteArray::fromStdString(m);
    return texts;
}

// A file of tests/data/venues/ whole; false when it cannot be read.
inline bool readVenueFile(const QString& name, QByteArray& text) {
    QFile file(QStringLiteral(TW_TEST_DATA_DIR "/venues/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = file.readAll();
    return true;
}

// A table of contract names: what `amount` of one is worth at `price`.
inline void addContractColumns() {
    QTest::addColumn<QByteArray>("instrument");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("usd"); // -1: not followed
}

// `readContract` is the venue's reader of a name, `usdOf` its valuation.
template <typename ReadContract, typename UsdOf>
void checkContractRow(ReadContract readContract, UsdOf usdOf) {
    QFETCH(QByteArray, instrument);
    QFETCH(double, amount);
    QFETCH(double, price);
    QFETCH(double, usd);
    const auto contract = readContract(view(instrument));
    QCOMPARE(contract.has_value(), usd >= 0);
    if (contract)
        QCOMPARE(usdOf(*contract, amount, price), usd);
}

} // namespace tw::test
