// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rows a destination says when it cannot deliver: which destination,
// why in the user's words, and what to do. Pure.

#include "DestinationConfig.h"

#include <QString>

namespace tw::forwarding {

// "Telegram chat 42", "ntfy topic whales"; Discord and webhooks by their
// section ("Discord forward.2"): their address is the secret.
QString destinationName(const DestinationConfig& config);

// "400 Bad Request, "chat not found"": the status, and the service's reason
// when it says more than the status does, without the secret.
QString refusal(const QString& status, const QString& serviceReason, const QString& secret);

// A refusal that will not heal: "Forwarding to Telegram chat 42 stopped: 400
// Bad Request, "chat not found". Check the chat id ...". The service's reason
// never shows the secret.
QString stoppedRow(const DestinationConfig& config, const QString& status,
                   const QString& serviceReason, const QString& secret);

// A destination that cannot be used as set up ("the bot token is missing").
QString unusableRow(const DestinationConfig& config, const QString& problem);

// A certificate refused: events wait and are tried again.
QString certificateRow(const DestinationConfig& config, const QString& problem);

// The secret store could not answer (locked, or its file unreadable).
QString secretUnavailableRow(const DestinationConfig& config, const QString& problem);

} // namespace tw::forwarding
