#pragma once

#include <QString>

namespace tw {

// "%n": thousands separators and two decimals in the user's number format.
QString formatN(double value);

// Whole US dollars with a comma every three digits, whatever the user's
// locale: "$1,250,000". For texts that leave the machine.
QString formatUsd(double value);

} // namespace tw
