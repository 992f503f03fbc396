// SPDX-License-Identifier: GPL-3.0-or-later
#include "TapeCsv.h"

#include "CsvWriter.h"
#include "WhaleTape.h"

#include <QDateTime>

namespace tw::radar {

namespace {

// Writes the tape's shown rows as CSV text, so the tape's filter decides what is exported. Numbers
// come out without an exponent or trailing zeros: eight decimals are written first, so trimming
// stops at the point at the latest, and 100 goes from "100.00000000" to "100." to "100".
QString plainNumber(double value) {
    QString text = QString::number(value, 'f', 8);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QStringList tapeCsvHeader() {
    return {QStringLiteral("kind"),  QStringLiteral("time"),     QStringLiteral("time_ms"),
            QStringLiteral("venue"), QStringLiteral("market"),   QStringLiteral("asset"),
            QStringLiteral("side"),  QStringLiteral("usd"),      QStringLiteral("price"),
            QStringLiteral("fills"), QStringLiteral("tier_usd"), QStringLiteral("position")};
}

// Cells stand in the order of tapeCsvHeader(); a column added or moved there must change here too.
QStringList tapeCsvCells(const TapeRow& row) {
    const bool liquidation = row.kind == TapeRow::Kind::Liquidation;
    const bool buy = row.side == TakerSide::Buy;
    return {liquidation ? QStringLiteral("liquidation") : QStringLiteral("whale"),
            QDateTime::fromMSecsSinceEpoch(row.receivedMs, Qt::UTC).toString(Qt::ISODateWithMs),
            QString::number(row.receivedMs),
            fromStd(row.venue),
            fromStd(row.symbol),
            fromStd(row.asset),
            buy ? QStringLiteral("buy") : QStringLiteral("sell"),
            plainNumber(row.usd),
            plainNumber(row.price),
            QString::number(row.fills),
            row.tier.rank == 0 ? QString() : QString::number(row.tier.fromUsd),
            !liquidation ? QString()
            : buy        ? QStringLiteral("short") // a short closed by force buys
                         : QStringLiteral("long")};
}

QByteArray tapeCsv(const WhaleTape& tape) {
    history::CsvWriter csv;
    csv.append(tapeCsvHeader());
    // Counts down because the tape holds its newest row first. The test comes before the
    // decrement, so row 0 is still written and an empty tape gives the header alone.
    for (std::size_t i = tape.shownCount(); i-- > 0;)
        csv.append(tapeCsvCells(tape.shown(i)));
    return csv.take();
}

} // namespace tw::radar
