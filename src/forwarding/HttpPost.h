#pragma once

// Sends one service request over the shared network manager (its
// connections stay open between messages) and reads the answer back.

#include "ServiceAnswer.h"
#include "ServiceRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace tw::forwarding {

struct DeliverySettings {
    QSslConfiguration tls; // the system's roots, plus the configured CA file
    int timeoutMs = 30000;
    int queueLimit = 500;
};

DeliverySettings deliverySettingsFor(const ForwardingConfig& config);

QNetworkReply* post(QNetworkAccessManager& network, const DeliverySettings& settings,
                    const HttpRequest& request);

ServiceAnswer answerOf(QNetworkReply& reply);

// What went wrong when no HTTP answer came, in a few words. Never Qt's own
// error text: it quotes the address, and the address can hold the token.
QString networkProblem(QNetworkReply::NetworkError error);

} // namespace tw::forwarding
