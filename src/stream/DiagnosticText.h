// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tw {

// The text of an unreadable message as the diagnostic file holds it: every
// line break (CR LF, LF or CR alone) as CR LF, and a final CR LF.
std::string withCrLfLineBreaks(std::string_view text);

} // namespace tw
