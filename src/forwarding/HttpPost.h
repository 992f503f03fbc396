// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sends one service request over the shared network manager (its
// connections stay open between messages) and reads the answer back:
// at most MaxAnswerBytes of its body, within timeoutMs in all.

#include "ServiceAnswer.h"
#include "ServiceRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <functional>

namespace tw::forwarding {

struct DeliverySettings {
    QSslConfiguration tls; // the system's roots, plus the configured CA file
    int timeoutMs = 30000; // one request in all, however slowly its answer trickles
    int queueLimit = 500;
};

DeliverySettings deliverySettingsFor(const ForwardingConfig& config);

// Only a 429's hint or a refusal's reason is read from a body; the rest of
// a larger one is never taken in.
constexpr qsizetype MaxAnswerBytes = 64 * 1024;

// What came back for one request.
struct Outcome {
    ServiceAnswer answer;  // status 0: no HTTP answer
    QString problem;       // status 0: why, in a few words ("connection refused")
    QString certificate;   // why the server's certificate was refused; empty: it was not
    bool bodyCut = false;  // the body was longer than MaxAnswerBytes
    bool timedOut = false; // the request's time ran out
};

// One request on its way. Its answer is read as it comes; a body beyond
// MaxAnswerBytes, or an answer still coming after timeoutMs, is aborted. A
// status that came before the abort still counts: a 200 is delivered.
// Done runs once, from the event loop; deleting the reader aborts the request
// without it.
class PendingPost final : public QObject {
public:
    using Done = std::function<void(const Outcome&)>;

    PendingPost(QNetworkAccessManager& network, const DeliverySettings& settings,
                const HttpRequest& request, Done done, QObject* parent = nullptr);
    ~PendingPost() override;
    PendingPost(const PendingPost&) = delete;
    PendingPost& operator=(const PendingPost&) = delete;

    // Bytes of the body read so far (at most MaxAnswerBytes).
    qsizetype bodyRead() const { return body_.size(); }

private:
    void readSome();
    void finish();

    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    Done done_;
    QByteArray body_;
    QList<QSslError> sslErrors_;
    bool cut_ = false;
    bool timedOut_ = false;
};

// What went wrong when no HTTP answer came, in a few words. Never Qt's own
// error text: it quotes the address, and the address can hold the token.
QString networkProblem(QNetworkReply::NetworkError error);

// Why a certificate was refused, in the user's words, the gravest first:
// "the server's certificate is self-signed". Empty for no certificate error.
QString certificateProblem(const QList<QSslError>& errors);

} // namespace tw::forwarding
