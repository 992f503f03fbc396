// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NumberFormat.h"

#include <QString>
#include <cstdint>

namespace tw {

// The power panel's text of a window's side totals, "Bulls $1,250,000.00 vs
// Bears $400,000.00", in the user's number format. Each side is formatted
// again only when it changed.
class PowerCaption {
public:
    QString of(std::uint64_t buys, std::uint64_t sells);

private:
    NumberText buys_;
    NumberText sells_;
};

} // namespace tw
