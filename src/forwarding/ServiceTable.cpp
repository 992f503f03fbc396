// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceTable.h"

#include <array>

namespace tw::forwarding {

namespace {

// Telegram: about one message a second per chat; Discord: five per two
// seconds per webhook; ntfy's public server refills one message every five
// seconds after a burst, so a steady second is safe for short bursts.
// clang-format off
constexpr std::array Services{
    //            service            name        key         default address             n  per ms  text
    ServiceTraits{Service::Telegram, "Telegram", "telegram", "https://api.telegram.org", 1, 1000,   4096},
    ServiceTraits{Service::Discord,  "Discord",  "discord",  "",                         5, 2000,   2000},
    ServiceTraits{Service::Ntfy,     "ntfy",     "ntfy",     "https://ntfy.sh",          1, 1000,   4096},
    ServiceTraits{Service::Webhook,  "Webhook",  "webhook",  "",                         10, 1000,  0},
};
// clang-format on

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

const ServiceTraits& traitsOf(Service service) {
    return Services[static_cast<std::size_t>(service)];
}

const ServiceTraits* traitsByKey(std::string_view key) {
    for (const ServiceTraits& traits : Services)
        if (sameKey(traits.key, key))
            return &traits;
    return nullptr;
}

} // namespace tw::forwarding
