// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One destination's delivery: its queue, its rate, its retries. Events are
// only queued on the caller's turn; requests go out from the event loop,
// one at a time, each carrying every queued event that fits into one
// message. A message that did not arrive is sent again, with what came
// meanwhile folded in, after the service's hint (never earlier) or a growing
// delay; an answer that will not heal stops the destination for the run.

#include "DeliveryQueue.h"
#include "DestinationConfig.h"
#include "HttpPost.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

namespace tw::forwarding {

struct SecretRead;

class Destination final : public QObject {
public:
    using Clock = std::function<qint64()>; // steady milliseconds
    using Report = std::function<void(const QString& sentence)>;

    Destination(DestinationConfig config, QNetworkAccessManager& network,
                const DeliverySettings& settings, QObject* parent = nullptr);
    ~Destination() override;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    const DestinationConfig& config() const { return config_; }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // One row per cause, naming the destination, why and what to do:
    // "Forwarding to Telegram chat 42 stopped: 401 Unauthorized. Paste ...".
    // A cause is said again only after a delivery.
    void onReport(Report report) { report_ = std::move(report); }

    // Nothing is sent before the secret is known; a secret the service
    // cannot take stops the destination.
    void setSecret(const QString& secret);
    // The store could not say (locked, unreadable): events wait, one row.
    void secretUnavailable(const QString& problem);
    void enqueue(const AlertEvent& event);

    bool isStopped() const { return isStopped_; }
    // Waiting and on the way.
    qsizetype pending() const { return queue_.size() + inFlight_.size(); }
    qint64 droppedTotal() const { return queue_.droppedTotal(); }
    int failures() const { return failures_; }
    // Runs the next attempt: after the rate's wait, a retry's delay, or at once.
    QTimer* waitTimer() { return &wait_; }
    // The next attempt; before the time a retry must wait for it only waits on.
    void attemptNow();

private:
    void schedule();
    void send();
    void answered(const Outcome& outcome);
    void say(const QString& cause, const QString& row);
    void stop(const QString& row);
    void waitFor(qint64 ms);

    DestinationConfig config_;
    QNetworkAccessManager& network_;
    DeliverySettings settings_;
    Clock clock_;
    Report report_;
    QString secret_;
    bool secretKnown_ = false;
    bool isStopped_ = false;
    DeliveryQueue queue_;
    RateWindow rate_;
    QTimer wait_;
    qint64 notBeforeMs_ = 0; // no attempt before this, by clock_
    QPointer<PendingPost> pending_;
    QList<AlertEvent> inFlight_;
    qint64 inFlightDropped_ = 0;
    int failures_ = 0;
    QSet<QString> said_;
};

} // namespace tw::forwarding
