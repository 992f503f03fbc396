// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Forwarding as one output of the pipeline: every event goes to each
// destination whose filter takes it. Destinations share one network
// manager, so each service's connection is kept open between messages.

#include "AlertEvent.h"
#include "Destination.h"
#include "SecretStore.h"

#include <QNetworkAccessManager>
#include <memory>
#include <vector>

namespace tw::forwarding {

class Forwarder final : public AlertEventSink {
public:
    using Report = std::function<void(const QString& sentence)>;

    // Secrets are read at once; each destination starts sending when its
    // secret has come. Report gets the rows the destinations say.
    Forwarder(const ForwardingConfig& config, SecretStore& secrets, Report report);
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;
    ~Forwarder() override;

    void alertEvent(const AlertEvent& event) override;

    const std::vector<std::unique_ptr<Destination>>& destinations() const { return destinations_; }
    QNetworkAccessManager& network() { return network_; }
    const DeliverySettings& settings() const { return settings_; }

private:
    QNetworkAccessManager network_; // outlives the destinations' replies
    DeliverySettings settings_;
    std::vector<std::unique_ptr<Destination>> destinations_;
};

// Sends one test message to a destination as entered, outside any queue,
// and tells what came back: "Delivered (200 OK)", "Refused: 401
// Unauthorized", "No answer: connection refused", "Not sent: ...".
void sendTestMessage(QNetworkAccessManager& network, const DeliverySettings& settings,
                     const DestinationConfig& config, const QString& secret, QObject* context,
                     std::function<void(const QString& answer)> answered);

} // namespace tw::forwarding
