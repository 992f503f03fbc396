#pragma once

#include <QString>

namespace tw {

// "%n": thousands separators and two decimals in the user's number format.
QString formatN(double value);

} // namespace tw
