#include "HttpPost.h"

#include <QNetworkRequest>
#include <QSslCertificate>

namespace tw::forwarding {

DeliverySettings deliverySettingsFor(const ForwardingConfig& config) {
    DeliverySettings settings;
    settings.tls = QSslConfiguration::defaultConfiguration();
    if (!config.caFile.isEmpty())
        settings.tls.addCaCertificates(QSslCertificate::fromPath(config.caFile, QSsl::Pem));
    settings.timeoutMs = config.timeoutMs;
    settings.queueLimit = config.queueLimit;
    return settings;
}

QNetworkReply* post(QNetworkAccessManager& network, const DeliverySettings& settings,
                    const HttpRequest& request) {
    QNetworkRequest r(request.url);
    r.setSslConfiguration(settings.tls);
    r.setTransferTimeout(settings.timeoutMs);
    // A redirect would carry the token and the message to another address.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tidewatch/" TW_VERSION));
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    return network.post(r, request.body);
}

ServiceAnswer answerOf(QNetworkReply& reply) {
    ServiceAnswer answer;
    answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    answer.retryAfterHeader = reply.rawHeader("Retry-After");
    // Only hints are read from the body; a huge one is not kept.
    if (reply.isOpen())
        answer.body = reply.read(64 * 1024);
    return answer;
}

QString networkProblem(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed before the answer");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("no answer in time");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the server's certificate is not trusted");
    default:
        return QStringLiteral("network error %1").arg(int(error));
    }
}

} // namespace tw::forwarding
