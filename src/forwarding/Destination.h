#pragma once

// One destination's delivery: its queue, its rate, its retries. Events are
// only queued on the caller's turn; requests go out from the event loop,
// one at a time, each carrying every queued event that fits into one
// message. A message that did not arrive is sent again, with what came
// meanwhile folded in, after the service's hint or a growing delay; an
// answer that will not heal stops the destination for the run.

#include "DeliveryQueue.h"
#include "DestinationConfig.h"
#include "HttpPost.h"

#include <QPointer>
#include <QTimer>
#include <functional>

namespace tw::forwarding {

class Destination final : public QObject {
public:
    using Clock = std::function<qint64()>; // steady milliseconds
    using Stopped = std::function<void(const QString& sentence)>;

    Destination(DestinationConfig config, QNetworkAccessManager& network,
                const DeliverySettings& settings, QObject* parent = nullptr);
    ~Destination() override;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    const DestinationConfig& config() const { return config_; }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // "Forwarding to Telegram stopped: 401 Unauthorized", once.
    void onStopped(Stopped stopped) { stopped_ = std::move(stopped); }

    // Nothing is sent before the secret is known; a secret the service
    // cannot take stops the destination.
    void setSecret(const QString& secret);
    void enqueue(const AlertEvent& event);

    bool isStopped() const { return isStopped_; }
    // Waiting and on the way.
    qsizetype pending() const { return queue_.size() + inFlight_.size(); }
    qint64 droppedTotal() const { return queue_.droppedTotal(); }
    int failures() const { return failures_; }
    // Runs the next attempt: after the rate's wait, a retry's delay, or at once.
    QTimer* waitTimer() { return &wait_; }
    void attemptNow();

private:
    void schedule();
    void send();
    void answered();
    void stop(const QString& why);

    DestinationConfig config_;
    QNetworkAccessManager& network_;
    DeliverySettings settings_;
    Clock clock_;
    Stopped stopped_;
    QString secret_;
    bool secretKnown_ = false;
    bool isStopped_ = false;
    DeliveryQueue queue_;
    RateWindow rate_;
    QTimer wait_;
    QPointer<QNetworkReply> reply_;
    QList<AlertEvent> inFlight_;
    qint64 inFlightDropped_ = 0;
    int failures_ = 0;
};

} // namespace tw::forwarding
