// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every venue Tidewatch can follow. Adding one is an adapter file, its
// table test and one line in VenueList.cpp.

#include "VenueAdapter.h"

#include <memory>
#include <span>
#include <string_view>

namespace tw::venues {

struct VenueEntry {
    std::string_view id;
    std::unique_ptr<VenueAdapter> (*make)();
};

std::span<const VenueEntry> venueList();
// nullptr for an id that is not in the list.
std::unique_ptr<VenueAdapter> makeAdapter(std::string_view id);

} // namespace tw::venues
