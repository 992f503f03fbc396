#include "Forwarder.h"

#include "EventFilter.h"

#include <QPointer>

namespace tw::forwarding {

Forwarder::Forwarder(const ForwardingConfig& config, SecretStore& secrets, Report report)
    : settings_(deliverySettingsFor(config)) {
    for (const DestinationConfig& destinationConfig : config.destinations) {
        auto destination = std::make_unique<Destination>(destinationConfig, network_, settings_);
        destination->onStopped(report);
        QPointer<Destination> target = destination.get();
        secrets.read(destinationConfig.id, [target](std::optional<QString> secret) {
            if (target)
                target->setSecret(secret.value_or(QString()));
        });
        destinations_.push_back(std::move(destination));
    }
}

Forwarder::~Forwarder() = default;

void Forwarder::alertEvent(const AlertEvent& event) {
    for (const auto& destination : destinations_)
        if (filterPasses(destination->config().filter, event))
            destination->enqueue(event);
}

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
    QNetworkReply* reply = post(network, settings, buildRequest(config, secret, {test}, 1, 0));
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, answered = std::move(answered)] {
                         reply->deleteLater();
                         const ServiceAnswer answer = answerOf(*reply);
                         const QString status = QString::number(answer.status) % u' ' %
                                                QString::fromLatin1(answer.reason);
                         if (answer.status == 0)
                             answered(u"No answer: " % networkProblem(reply->error()));
                         else if (judgeAnswer(answer).verdict == Verdict::Delivered)
                             answered(u"Delivered (" % status.trimmed() % u')');
                         else
                             answered(u"Refused: " % status.trimmed());
                     });
}

} // namespace tw::forwarding
