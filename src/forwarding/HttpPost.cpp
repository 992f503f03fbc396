// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpPost.h"

#include <QNetworkRequest>
#include <QSslCertificate>

namespace tw::forwarding {

// Sends one HTTP POST and folds whatever comes back into a single Outcome. A PendingPost holds its
// reply while signals feed it: readyRead fills the capped body, sslErrors keeps the certificate
// errors, and finished builds the Outcome. The body cap and the deadline both end a request by
// aborting the reply, so those endings also pass through finish(), which calls the callback once;
// only the destructor ends a request without it. When no HTTP status came, networkProblem and
// certificateProblem supply the words.
DeliverySettings deliverySettingsFor(const ForwardingConfig& config) {
    DeliverySettings settings;
    settings.tls = QSslConfiguration::defaultConfiguration();
    if (!config.caFile.isEmpty())
        settings.tls.addCaCertificates(QSslCertificate::fromPath(config.caFile, QSsl::Pem));
    settings.timeoutMs = config.timeoutMs;
    settings.queueLimit = config.queueLimit;
    return settings;
}

namespace {

QNetworkReply* post(QNetworkAccessManager& network, const DeliverySettings& settings,
                    const HttpRequest& request) {
    QNetworkRequest r(request.url);
    r.setSslConfiguration(settings.tls);
    // A redirect would carry the token and the message to another address.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tidewatch/" TW_VERSION));
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    return network.post(r, request.body);
}

} // namespace

PendingPost::PendingPost(QNetworkAccessManager& network, const DeliverySettings& settings,
                         const HttpRequest& request, Done done, QObject* parent)
    : QObject(parent), reply_(post(network, settings, request)), done_(std::move(done)) {
    // Qt holds no more of the body than this between our reads.
    reply_->setReadBufferSize(MaxAnswerBytes);
    connect(reply_, &QNetworkReply::readyRead, this, [this] { readSome(); });
    // The errors are only recorded, not ignored, so the handshake still fails. finish() then sees
    // status 0 and turns this list into words.
    connect(reply_, &QNetworkReply::sslErrors, this,
            [this](const QList<QSslError>& errors) { sslErrors_ = errors; });
    connect(reply_, &QNetworkReply::finished, this, [this] { finish(); });
    // The transfer timeout of Qt restarts with every byte; this one does not.
    deadline_.setSingleShot(true);
    // Qt's default coarse timer may be off by about 5%, which is 1.5 s on a 30 s limit.
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // Set before abort(), which emits finished at once: finish() runs inside that call and
        // reads this flag.
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
    // A zero or negative setting becomes 1 ms, so it expires almost at once rather than handing
    // the timer an invalid interval.
    deadline_.start(std::max(settings.timeoutMs, 1));
}

PendingPost::~PendingPost() {
    done_ = nullptr;
    if (reply_) {
        // Disconnected before abort(), whose finished signal would otherwise run finish() on an
        // object being destroyed. The reply is already null here when finish() has run.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void PendingPost::readSome() {
    if (!reply_)
        return;
    // Asks only for the room left: with 60,000 bytes held, at most 5,536 more are taken.
    if (body_.size() < MaxAnswerBytes)
        body_ += reply_->read(MaxAnswerBytes - body_.size());
    // A body of exactly MaxAnswerBytes is complete, not cut; it takes at least one more waiting
    // byte to abort. The flag goes first because finish() reads it during abort().
    if (body_.size() >= MaxAnswerBytes && reply_->bytesAvailable() > 0) {
        cut_ = true;
        reply_->abort(); // finish() runs from here
    }
}

void PendingPost::finish() {
    QNetworkReply* reply = reply_;
    if (!reply || !done_)
        return;
    deadline_.stop();
    // Picks up bytes that arrived after the last readyRead. An aborted reply is already closed and
    // cannot be read, so what body_ holds by then is all there is.
    if (!cut_ && reply->isOpen())
        readSome();
    Outcome outcome;
    // Without an HTTP answer the attribute is an invalid variant and toInt() gives 0, the value
    // the branch below and judgeAnswer take as "no answer".
    outcome.answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.answer.reason =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    outcome.answer.retryAfterHeader = reply->rawHeader("Retry-After");
    outcome.answer.dateHeader = reply->rawHeader("Date");
    outcome.answer.body = body_;
    outcome.bodyCut = cut_;
    outcome.timedOut = timedOut_;
    if (outcome.answer.status == 0) {
        outcome.problem =
            timedOut_ ? QStringLiteral("no answer in time") : networkProblem(reply->error());
        outcome.certificate = certificateProblem(sslErrors_);
    }
    reply->disconnect(this);
    reply->deleteLater();
    reply_ = nullptr;
    // The callback comes last, with reply_ cleared and the function moved to a local. If it
    // deletes this object, the destructor finds no reply to abort, and the function being run
    // stays alive until it returns.
    const Done done = std::move(done_);
    done_ = nullptr;
    done(outcome);
}

QString networkProblem(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed before the answer");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    // abort() reports OperationCanceledError, so a cancelled request reads the same as one that
    // timed out.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("no answer in time");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the server's certificate is not trusted");
    default:
        return QStringLiteral("network error %1").arg(int(error));
    }
}

// One certificate can raise several errors, and the first group that matches decides, so the order
// of the checks is the order of gravity. A list with both HostNameMismatch and CertificateExpired
// gives "has expired".
QString certificateProblem(const QList<QSslError>& errors) {
    const auto has = [&](std::initializer_list<QSslError::SslError> kinds) {
        return std::any_of(errors.begin(), errors.end(), [&](const QSslError& e) {
            return std::find(kinds.begin(), kinds.end(), e.error()) != kinds.end();
        });
    };
    if (errors.isEmpty())
        return {};
    // clang-format off
    if (has({QSslError::SelfSignedCertificate, QSslError::SelfSignedCertificateInChain}))
        return QStringLiteral("the server's certificate is self-signed");
    if (has({QSslError::UnableToGetIssuerCertificate, QSslError::UnableToGetLocalIssuerCertificate,
             QSslError::UnableToVerifyFirstCertificate, QSslError::CertificateUntrusted,
             QSslError::CertificateRejected, QSslError::InvalidCaCertificate}))
        return QStringLiteral("the server's certificate comes from an authority this computer does not trust");
    if (has({QSslError::CertificateExpired}))
        return QStringLiteral("the server's certificate has expired");
    if (has({QSslError::CertificateNotYetValid}))
        return QStringLiteral("the server's certificate is not valid yet");
    if (has({QSslError::HostNameMismatch}))
        return QStringLiteral("the server's certificate is for another host name");
    if (has({QSslError::CertificateRevoked}))
        return QStringLiteral("the server's certificate has been revoked");
    // clang-format on
    return QStringLiteral("the server's certificate was refused");
}

} // namespace tw::forwarding
