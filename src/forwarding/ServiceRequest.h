// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The HTTP request each service takes for a message: pure, so the exact
// bytes can be checked without a network.

#include "AlertEvent.h"
#include "DestinationConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace tw::forwarding {

struct HttpRequest {
    QUrl url; // always POST
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// Why the destination cannot send (empty: it can): an address that is not
// https, a token, chat id or topic that would change the address or a header.
QString destinationProblem(const DestinationConfig& config, const QString& secret);

// How many of the queued events the next request carries.
qsizetype eventsPerRequest(const DestinationConfig& config, const QList<AlertEvent>& events,
                           qint64 dropped);

// The request for the first count events; the destination must have no problem.
HttpRequest buildRequest(const DestinationConfig& config, const QString& secret,
                         const QList<AlertEvent>& events, qsizetype count, qint64 dropped);

// The webhook's name of a kind: "whale_order", "summary", "signal", ...
QString kindName(AlertKind kind);

} // namespace tw::forwarding
