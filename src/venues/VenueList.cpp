#include "VenueList.h"

#include <array>

namespace tw::venues {

namespace {

// clang-format off
constexpr std::array<VenueEntry, 0> Venues = {{
}};
// clang-format on

} // namespace

std::span<const VenueEntry> venueList() { return Venues; }

std::unique_ptr<VenueAdapter> makeAdapter(std::string_view id) {
    for (const VenueEntry& entry : Venues)
        if (entry.id == id)
            return entry.make();
    return nullptr;
}

} // namespace tw::venues
