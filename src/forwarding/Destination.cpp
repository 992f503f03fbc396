#include "Destination.h"

#include "ServiceTable.h"

#include <QElapsedTimer>

namespace tw::forwarding {

namespace {

qint64 steadyMs() {
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace

Destination::Destination(DestinationConfig config, QNetworkAccessManager& network,
                         const DeliverySettings& settings, QObject* parent)
    : QObject(parent), config_(std::move(config)), network_(network), settings_(settings),
      clock_(steadyMs), queue_(settings.queueLimit),
      rate_(traitsOf(config_.service).messagesPerPeriod, traitsOf(config_.service).periodMs) {
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, [this] { attemptNow(); });
}

Destination::~Destination() {
    if (reply_)
        reply_->abort();
}

void Destination::setSecret(const QString& secret) {
    secret_ = secret;
    secretKnown_ = true;
    if (const QString problem = destinationProblem(config_, secret_); !problem.isEmpty()) {
        stop(problem);
        return;
    }
    schedule();
}

void Destination::enqueue(const AlertEvent& event) {
    if (isStopped_)
        return;
    queue_.push(event);
    schedule();
}

void Destination::schedule() {
    if (isStopped_ || !secretKnown_ || reply_ || wait_.isActive() || queue_.empty())
        return;
    wait_.start(static_cast<int>(rate_.waitMs(clock_())));
}

void Destination::attemptNow() {
    wait_.stop();
    if (isStopped_ || !secretKnown_ || reply_ || queue_.empty())
        return;
    if (const qint64 wait = rate_.waitMs(clock_()); wait > 0) {
        wait_.start(static_cast<int>(wait));
        return;
    }
    send();
}

void Destination::send() {
    inFlightDropped_ = queue_.dropped();
    inFlight_ = queue_.take(eventsPerRequest(config_, queue_.events(), inFlightDropped_));
    rate_.sent(clock_());
    reply_ = post(network_, settings_,
                  buildRequest(config_, secret_, inFlight_, inFlight_.size(), inFlightDropped_));
    connect(reply_, &QNetworkReply::finished, this, [this] { answered(); });
}

void Destination::answered() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const AnswerVerdict verdict = judgeAnswer(answerOf(*reply));
    switch (verdict.verdict) {
    case Verdict::Delivered:
        queue_.reported(inFlightDropped_);
        inFlight_.clear();
        failures_ = 0;
        schedule();
        return;
    case Verdict::Retry:
        queue_.putBack(inFlight_);
        inFlight_.clear();
        ++failures_;
        wait_.start(verdict.retryAfterMs.value_or(backoffMs(failures_)));
        return;
    case Verdict::Stop:
        queue_.putBack(inFlight_);
        inFlight_.clear();
        stop(verdict.stopReason);
        return;
    }
}

void Destination::stop(const QString& why) {
    if (isStopped_)
        return;
    isStopped_ = true;
    wait_.stop();
    if (stopped_)
        stopped_(u"Forwarding to " % QString::fromLatin1(traitsOf(config_.service).name) %
                 u" stopped: " % why);
}

} // namespace tw::forwarding
