// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What each service allows and expects: its name in rows, its default
// address, how many messages it takes in how long, and how long one
// message may be.

#include "DestinationConfig.h"

#include <string_view>

namespace tw::forwarding {

struct ServiceTraits {
    Service service;
    std::string_view name;       // "Telegram"
    std::string_view key;        // in whales.ini: "telegram"
    std::string_view defaultUrl; // empty: the user gives the whole address
    int messagesPerPeriod;
    int periodMs;
    int maxTextLength; // 0: one event per request, never folded
};

const ServiceTraits& traitsOf(Service service);
// A service named by its settings key, without case; none for an unknown one.
const ServiceTraits* traitsByKey(std::string_view key);

} // namespace tw::forwarding
