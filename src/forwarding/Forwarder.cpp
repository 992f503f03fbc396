// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forwarder.h"

#include "DestinationWords.h"
#include "EventFilter.h"

#include <QPointer>

namespace tw::forwarding {

namespace {

// Reads the destination's secret; a locked store is asked again once it unlocks.
void readSecret(SecretStore& secrets, Destination& destination) {
    // The store may answer after the destination is gone; the QPointer is null by then and the
    // answer is ignored.
    QPointer<Destination> target = &destination;
    secrets.read(destination.config().id, [&secrets, target](const SecretRead& read) {
        if (!target)
            return;
        if (read.ok()) {
            // A store without an entry gives an empty secret, and setSecret lets
            // destinationProblem judge whether the service can do with that.
            target->setSecret(read.secret.value_or(QString()));
            return;
        }
        target->secretUnavailable(read.problem);
        // Only a locked store is asked again; after another problem the events wait with no
        // further read from here. The store is captured by reference and must outlive these
        // callbacks.
        if (read.locked)
            secrets.whenUnlocked(target, [&secrets, target] {
                if (target)
                    readSecret(secrets, *target);
            });
    });
}

} // namespace

Forwarder::Forwarder(const ForwardingConfig& config, SecretStore& secrets, Report report)
    : settings_(deliverySettingsFor(config)) {
    for (const DestinationConfig& destinationConfig : config.destinations) {
        auto destination = std::make_unique<Destination>(destinationConfig, network_, settings_);
        destination->onReport(report);
        destinations_.push_back(std::move(destination));
    }
    // Each destination has its report by now, which matters because FileSecretStore answers inside
    // read(): an unusable secret can call report before this constructor returns.
    for (const auto& destination : destinations_)
        readSecret(secrets, *destination);
}

Forwarder::~Forwarder() = default;

void Forwarder::alertEvent(const AlertEvent& event) {
    for (const auto& destination : destinations_)
        if (filterPasses(destination->config().filter, event))
            destination->enqueue(event);
}

// Sends one message past any queue, so no rate is kept and nothing is retried. With an unusable
// setup, answered is called before this function returns.
void sendTestMessage(QNetworkAccessManager& network, const DeliverySettings& settings,
                     const DestinationConfig& config, const QString& secret, QObject* context,
                     std::function<void(const QString& answer)> answered) {
    if (const QString problem = destinationProblem(config, secret); !problem.isEmpty()) {
        answered(u"Not sent: " % problem);
        return;
    }
    AlertEvent test;
    test.kind = AlertKind::Test;
    test.time = QDateTime::currentDateTimeUtc();
    // Gone once it has answered, or with its context.
    auto post = std::make_shared<QPointer<PendingPost>>();
    *post = new PendingPost(
        network, settings, buildRequest(config, secret, {test}, 1, 0),
        [answered = std::move(answered), secret, post](const Outcome& outcome) {
            // The callback is created before the post it must delete, so it holds a shared pointer
            // that is filled once the constructor has returned.
            if (*post)
                (*post)->deleteLater();
            const ServiceAnswer& answer = outcome.answer;
            const QString status =
                QString(QString::number(answer.status) % u' ' % QString::fromLatin1(answer.reason))
                    .trimmed();
            // Status 0 means that no HTTP answer came; a certificate problem is then told in
            // preference to the general one.
            if (answer.status == 0) {
                answered(u"No answer: " %
                         (outcome.certificate.isEmpty() ? outcome.problem : outcome.certificate));
                return;
            }
            // Retry and Stop both end as refused below, since a test is not tried again.
            if (judgeAnswer(answer).verdict == Verdict::Delivered) {
                answered(u"Delivered (" % status % u')');
                return;
            }
            answered(u"Refused: " % refusal(status, serviceReason(answer.body), secret));
        },
        context);
}

} // namespace tw::forwarding
