// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One forwarding destination as the settings describe it, without its
// secret (bot token, webhook URL, access token), which lives in the
// SecretStore under the destination's id.

#include <QList>
#include <QString>
#include <cstdint>

namespace tw::forwarding {

enum class Service : std::uint8_t { Telegram, Discord, Ntfy, Webhook };

struct DestinationFilter {
    int minLevel = 1; // whale orders from this alert level up; 0: none
    bool summaries = true;
    bool tradingSignals = true;
    bool liquidations = false;
    double liquidationMinUsd = 0;
};

struct DestinationConfig {
    QString id; // its settings section, "forward.1"; names its secret too
    Service service = Service::Telegram;
    QString baseUrl; // Telegram's API or the ntfy server; empty: the service's own
    QString chatId;  // Telegram
    QString topic;   // ntfy
    DestinationFilter filter;
};

struct ForwardingConfig {
    QList<DestinationConfig> destinations;
    QString caFile;        // an extra CA bundle trusted besides the system's roots
    int queueLimit = 500;  // events waiting per destination; beyond it the oldest go
    int timeoutMs = 30000; // an answer slower than this counts as a network error
};

} // namespace tw::forwarding
