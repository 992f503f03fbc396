// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace tw {

// "%n": thousands separators and two decimals in the user's number format.
QString formatN(double value);

// formatN of the last value asked for, formatted again only when the value
// or the user's number format changed: a caption refreshed for every trade
// mostly shows the same total on one of its sides.
class NumberText {
public:
    const QString& of(double value);

private:
    std::optional<double> value_;
    QLocale locale_;
    QString text_;
};

// Whole US dollars with a comma every three digits, whatever the user's
// locale: "$1,250,000". For texts that leave the machine.
QString formatUsd(double value);

} // namespace tw
