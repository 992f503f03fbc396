// SPDX-License-Identifier: GPL-3.0-or-later
#include "PriceContext.h"

#include <QLocale>
#include <QStringList>

namespace tw::chart {

namespace {

// Turns the prices around a whale window into tooltip text of three lines, giving the later two
// prices their move from the open. A price that is missing gets a line saying so, and without any
// price the text is empty.
QString price(double value) {
    QLocale locale;
    // Turns digit grouping on even where the default locale has it switched off.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', value >= 1000 ? 1 : 2);
}

} // namespace

std::optional<double> movePercent(std::optional<double> from, std::optional<double> to) {
    // An opening price of zero has no percentage, so it counts as unknown.
    if (!from || !to || *from == 0)
        return std::nullopt;
    return (*to - *from) / *from * 100.0;
}

QString percentText(double percent) {
    const QString number = QLocale().toString(percent, 'f', 2);
    return (percent >= 0 ? QStringLiteral("+") : QString()) + number + QStringLiteral(" %");
}

QString contextText(const PriceContext& c) {
    if (!c.any())
        return {};
    const auto line = [&c](const QString& label, const std::optional<double>& value) -> QString {
        if (!value)
            return label + QStringLiteral(": not known yet");
        QString text = label + QStringLiteral(": ") + price(*value);
        // Compares addresses, not prices: the opening line gets no move, while a later price equal
        // to it still shows +0.00 %.
        if (const auto move = movePercent(c.atOpen, value); move && &value != &c.atOpen)
            text += QStringLiteral(" (") + percentText(*move) + u')';
        return text;
    };
    return QStringList{line(QStringLiteral("Price at open"), c.atOpen),
                       line(QStringLiteral("At summary"), c.atSummary),
                       line(QStringLiteral("One minute after"), c.minuteAfter)}
        .join(u'\n');
}

} // namespace tw::chart
