// SPDX-License-Identifier: GPL-3.0-or-later
#include "Destination.h"

#include "DestinationWords.h"
#include "ServiceTable.h"

#include <QElapsedTimer>

namespace tw::forwarding {

namespace {

// Drives one destination's delivery from the event loop. New events and a usable secret lead to
// schedule, which arms the single-shot wait_; its timeout runs attemptNow, which sends one batch,
// and answered then clears the batch, puts it back for a retry or stops the destination. pending_
// marks the request under way and keeps a second one from starting. Times are milliseconds of
// clock_, by default counted from its first use.
qint64 steadyMs() {
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace

// The traits are looked up through config_, because config has already been moved from when rate_
// is built; config_ must stay declared before rate_.
Destination::Destination(DestinationConfig config, QNetworkAccessManager& network,
                         const DeliverySettings& settings, QObject* parent)
    : QObject(parent), config_(std::move(config)), network_(network), settings_(settings),
      clock_(steadyMs), queue_(settings.queueLimit),
      rate_(traitsOf(config_.service).messagesPerPeriod, traitsOf(config_.service).periodMs) {
    wait_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a service's retry_after may not be cut short.
    wait_.setTimerType(Qt::PreciseTimer);
    connect(&wait_, &QTimer::timeout, this, [this] { attemptNow(); });
}

Destination::~Destination() {
    delete pending_; // aborts the request without an answer
}

void Destination::setSecret(const QString& secret) {
    secret_ = secret;
    secretKnown_ = true;
    if (const QString problem = destinationProblem(config_, secret_); !problem.isEmpty()) {
        stop(unusableRow(config_, problem));
        return;
    }
    schedule();
}

void Destination::secretUnavailable(const QString& problem) {
    say(QStringLiteral("secret:") + problem, secretUnavailableRow(config_, problem));
}

void Destination::enqueue(const AlertEvent& event) {
    if (isStopped_)
        return;
    queue_.push(event);
    schedule();
}

void Destination::waitFor(qint64 ms) {
    // A wait longer than the cap makes the timer fire early. Nothing is sent too soon, as
    // attemptNow checks notBeforeMs_, which holds the uncapped time, and waits on.
    wait_.start(static_cast<int>(std::clamp<qint64>(ms, 0, MaxRetryHintMs)));
}

void Destination::schedule() {
    // An active timer is left alone, so a new event does not restart a retry's delay.
    if (isStopped_ || !secretKnown_ || pending_ || wait_.isActive() || queue_.empty())
        return;
    waitFor(std::max(rate_.waitMs(clock_()), notBeforeMs_ - clock_()));
}

void Destination::attemptNow() {
    wait_.stop();
    if (isStopped_ || !secretKnown_ || pending_ || queue_.empty())
        return;
    const qint64 now = clock_();
    if (const qint64 wait = std::max(rate_.waitMs(now), notBeforeMs_ - now); wait > 0) {
        waitFor(wait);
        return;
    }
    send();
}

void Destination::send() {
    // The count is fixed at sending, since more events may be dropped while the request is out: if
    // 3 were told and 2 more went meanwhile, reported(3) leaves 2 for the next message.
    inFlightDropped_ = queue_.dropped();
    inFlight_ = queue_.take(eventsPerRequest(config_, queue_.events(), inFlightDropped_));
    rate_.sent(clock_());
    pending_ = new PendingPost(
        network_, settings_,
        buildRequest(config_, secret_, inFlight_, inFlight_.size(), inFlightDropped_),
        [this](const Outcome& outcome) { answered(outcome); }, this);
}

void Destination::answered(const Outcome& outcome) {
    if (pending_)
        pending_->deleteLater();
    // Cleared before the verdict is acted on, because schedule returns early while a request is
    // pending. The post is deleted later, as this runs inside its own callback.
    pending_ = nullptr;
    const AnswerVerdict verdict = judgeAnswer(outcome.answer);
    switch (verdict.verdict) {
    case Verdict::Delivered:
        queue_.reported(inFlightDropped_);
        inFlight_.clear();
        failures_ = 0;
        said_.clear();
        schedule();
        return;
    case Verdict::Retry: {
        queue_.putBack(inFlight_);
        inFlight_.clear();
        ++failures_;
        if (!outcome.certificate.isEmpty())
            say(QStringLiteral("certificate:") + outcome.certificate,
                certificateRow(config_, outcome.certificate));
        const qint64 wait = verdict.retryAfterMs.value_or(backoffMs(failures_));
        notBeforeMs_ = clock_() + wait;
        waitFor(wait);
        return;
    }
    case Verdict::Stop:
        // The events stay in the queue and still count in pending(), though nothing sends them
        // once the destination is stopped.
        queue_.putBack(inFlight_);
        inFlight_.clear();
        stop(stoppedRow(config_, verdict.stopReason, serviceReason(outcome.answer.body), secret_));
        return;
    }
}

void Destination::say(const QString& cause, const QString& row) {
    if (said_.contains(cause))
        return;
    said_.insert(cause);
    if (report_)
        report_(row);
}

void Destination::stop(const QString& row) {
    if (isStopped_)
        return;
    isStopped_ = true;
    wait_.stop();
    if (report_)
        report_(row);
}

} // namespace tw::forwarding
