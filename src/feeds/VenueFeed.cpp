// SPDX-License-Identifier: GPL-3.0-or-later
#include "VenueFeed.h"

#include "Upgrade.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTime>
#include <algorithm>
#include <array>

namespace tw {

namespace {

StreamConfig sessionConfig(const venues::Endpoint& endpoint, const QString& caFile) {
    StreamConfig config;
    config.host = QString::fromStdString(endpoint.host);
    config.port = endpoint.port;
    config.caFile = caFile;
    return config;
}

std::string freshKey() {
    std::array<quint32, 4> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    const QByteArray bytes(reinterpret_cast<const char*>(random.data()), sizeof random);
    return bytes.toBase64().toStdString();
}

void setUp(QTimer& timer, bool singleShot, int intervalMs) {
    timer.setSingleShot(singleShot);
    // A coarse timer may fire 5 % early or late; retries and silences are counted precisely.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
}

} // namespace

// One connection of the feed: its session reports to the feed, naming itself.
class VenueFeed::Link final : public StreamSink {
public:
    Link(VenueFeed& feed, const StreamConfig& config) : session(*this, config), feed_(feed) {}

    StreamSession session;
    bool traded = false;        // has carried a trade message
    bool checksRepeats = false; // opened ahead of its predecessor's end
    bool draining = false;      // the old one after a switch, for its late trades
    QElapsedTimer opened;       // since the upgrade went through

private:
    void WebSocketsSessionConnected(std::uint16_t) override { feed_.connected(*this); }
    void WebSocketsSessionClosed(std::uint16_t) override { feed_.closed(*this); }
    void HandshakeDataAvailable(std::string_view chunk) override {
        feed_.handshakeData(*this, chunk);
    }
    void WebSocketsDataAvailable(std::string_view text) override { feed_.message(*this, text); }
    void WebSocketsReadDone() override { feed_.readDone(); }
    void WebSocketsError() override {}
    void WebSocketsException(const std::exception&) override {}

    VenueFeed& feed_;
};

VenueFeed::VenueFeed(std::unique_ptr<venues::VenueAdapter> adapter, venues::Endpoint endpoint,
                     const QString& caFile, std::vector<std::string> symbols,
                     venues::TakerOrderSink& orders, QObject* parent)
    : QObject(parent), adapter_(std::move(adapter)), endpoint_(std::move(endpoint)),
      symbols_(std::move(symbols)), orders_(orders), keepAlive_(adapter_->keepAlive()),
      groupWindowMs_(std::max(adapter_->groupWindowMs(), 0)), grouper_(symbols_) {
    setObjectName(
        QStringLiteral("VenueFeed_") +
        QString::fromUtf8(adapter_->id().data(), static_cast<qsizetype>(adapter_->id().size())));
    for (auto& link : links_)
        link = std::make_unique<Link>(*this, sessionConfig(endpoint_, caFile));
    clock_.start();
    setUp(retryTimer_, true, ReconnectPolicy::FirstDelayMs);
    setUp(keepAliveTimer_, false, std::max(keepAlive_.pingIntervalMs, 1));
    setUp(silenceTimer_, true, keepAlive_.silenceLimitMs);
    setUp(groupTimer_, true, groupWindowMs_);
    setUp(drainTimer_, true, DrainMs);
    // A day's timer may be a second off.
    rolloverTimer_.setSingleShot(true);
    rolloverTimer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { start(); });
    connect(&keepAliveTimer_, &QTimer::timeout, this, [this] { sendKeepAlive(); });
    connect(&silenceTimer_, &QTimer::timeout, this, [this] { silenceTimerFired(); });
    connect(&groupTimer_, &QTimer::timeout, this, [this] { groupTimerFired(); });
    connect(&rolloverTimer_, &QTimer::timeout, this, [this] { rollOver(); });
    connect(&drainTimer_, &QTimer::timeout, this, [this] { endDrain(); });
}

VenueFeed::~VenueFeed() {
    stopped_ = true;
}

StreamSession& VenueFeed::session() {
    return links_[active_]->session;
}

StreamSession& VenueFeed::nextSession() {
    return links_[1 - active_]->session;
}

void VenueFeed::start() {
    stopped_ = false;
    retryTimer_.stop();
    if (session().attemptActive())
        return;
    closeReason_.clear();
    links_[active_]->checksRepeats = false;
    open(*links_[active_]);
    setState(State::Connecting);
}

void VenueFeed::open(Link& link) {
    link.traded = false;
    link.draining = false;
    link.session.applyContext();
    link.session.setReading(false);
    link.session.setAddress(QString::fromStdString(endpoint_.host), endpoint_.port);
    link.session.connectSocket();
}

void VenueFeed::stop() {
    stopped_ = true;
    retryTimer_.stop();
    rolloverTimer_.stop();
    drainTimer_.stop();
    if (nextSession().attemptActive())
        nextSession().closeNow();
    if (session().attemptActive())
        session().closeNow();
    else
        setState(State::Idle);
}

void VenueFeed::rollOver() {
    Link& next = *links_[1 - active_];
    if (stopped_ || !session().reading() || next.session.attemptActive())
        return;
    rolloverTimer_.stop();
    next.checksRepeats = true;
    open(next);
}

void VenueFeed::endDrain() {
    drainTimer_.stop();
    Link& old = *links_[1 - active_];
    if (!old.draining)
        return;
    old.draining = false;
    if (old.session.attemptActive())
        old.session.closeNow();
}

void VenueFeed::followLiquidations(std::unique_ptr<venues::LiquidationParser> parser,
                                   std::vector<std::string> symbols,
                                   venues::LiquidationSink& sink) {
    liquidations_.emplace(std::move(parser), std::move(symbols), sink);
}

void VenueFeed::connected(Link& link) {
    std::string target = adapter_->upgradeTarget(endpoint_, symbols_);
    std::vector<std::string> unused;
    if (liquidations_)
        liquidations_->subscribe(target, unused);
    link.session.writeText(
        ws::clientUpgradeRequest(target, endpoint_.host, endpoint_.port, freshKey()));
    link.session.setFraming(true);
}

void VenueFeed::handshakeData(Link& link, std::string_view chunk) {
    const bool current = &link == links_[active_].get();
    if (link.session.upgradeAnswerSeen(chunk)) {
        link.session.setReading(true);
        link.opened.start();
        std::vector<std::string> messages = adapter_->subscribeMessages(symbols_);
        if (liquidations_) {
            std::string unused;
            liquidations_->subscribe(unused, messages);
        }
        for (const std::string& message : messages)
            link.session.sendText(message);
        // The next connection counts from its first trade.
        if (current)
            goLive(link);
        return;
    }
    if (const int code = link.session.answerStatus()) {
        // Refused: no use waiting for the server to hang up. A refused next
        // connection leaves the current one be; its end is an ordinary retry.
        if (current) {
            policy_.refused(code, link.session.retryAfterSecs());
            closeReason_ = QStringLiteral("refused with HTTP %1").arg(code);
        }
        link.session.closeNow();
    }
}

void VenueFeed::goLive(Link& link) {
    keepAliveTimer_.stop();
    if (keepAlive_.pingIntervalMs > 0)
        keepAliveTimer_.start();
    sinceLive_.start();
    silenceTimer_.start(keepAlive_.silenceLimitMs);
    armRollover(link);
    setState(State::Live);
}

void VenueFeed::armRollover(const Link& link) {
    rolloverTimer_.stop();
    if (keepAlive_.connectionLifetimeMs <= 0)
        return;
    const auto jitter = static_cast<qint64>(QRandomGenerator::global()->bounded(RolloverJitterMs));
    const qint64 due = keepAlive_.connectionLifetimeMs - RolloverLeadMs + jitter;
    rolloverTimer_.start(static_cast<int>(std::max<qint64>(0, due - link.opened.elapsed())));
}

// The next connection's first new trade: it takes over. The old one may
// still carry trades sent before that one; it goes after DrainMs.
void VenueFeed::switchTo(Link& link) {
    Link& old = *links_[active_];
    active_ = &link == links_[0].get() ? 0 : 1;
    old.traded = true; // retired: its end is no failed next connection
    if (old.session.reading()) {
        old.draining = true;
        drainTimer_.start();
    } else if (old.session.attemptActive()) {
        old.session.closeNow();
    }
    goLive(link);
}

void VenueFeed::message(Link& link, std::string_view text, bool fromVenue) {
    const bool current = &link == links_[active_].get();
    if (!current && link.traded && !link.draining)
        return; // the old one after a switch
    const auto tap = [&] {
        if (fromVenue && tap_)
            tap_(text);
    };
    // A liquidation goes to its own sink and never to the trade parser: it
    // is no taker order and never counts as one. (A trade the venue marks as
    // a liquidation is both, and goes on.)
    if (current && liquidations_ &&
        liquidations_->read(text, QDateTime::currentMSecsSinceEpoch(), unreadable_)) {
        tap();
        return;
    }
    fills_.clear();
    const venues::MessageKind kind = adapter_->parse(text, fills_);
    // The venue asked for an answer on this connection (a replay asks nothing).
    if (kind == venues::MessageKind::Control && fromVenue && link.session.reading())
        if (const std::string_view answer = adapter_->answer(); !answer.empty())
            link.session.sendText(answer);
    // Trades of a market not followed never reach the grouping (nor the
    // repeat check), where they would hand on or hold up a followed one.
    std::erase_if(fills_,
                  [this](const venues::TakerFill& fill) { return !grouper_.follows(fill.order); });
    // Until it trades, the next connection repeats what the current one reads.
    if (!current) {
        if (kind != venues::MessageKind::Trades || fills_.empty() || !link.session.reading() ||
            !dropRepeats(link))
            return;
        if (!link.draining)
            switchTo(link);
    } else if (kind == venues::MessageKind::Trades && !dropRepeats(link)) {
        return;
    }
    tap();
    switch (kind) {
    case venues::MessageKind::Trades:
    case venues::MessageKind::Snapshot:
        sinceLive_.start();
        status_.lastMessageMs = QDateTime::currentMSecsSinceEpoch();
        if (!link.traded) {
            link.traded = true;
            policy_.live();
        }
        break;
    case venues::MessageKind::Bad:
        ++unreadable_;
        return;
    case venues::MessageKind::Control:
    case venues::MessageKind::Unknown:
        return;
    }
    if (kind != venues::MessageKind::Trades)
        return;
    const std::int64_t now = clock_.elapsed();
    for (const venues::TakerFill& fill : fills_) {
        remember(fill);
        grouper_.add(fill, done_, now);
    }
    handOn(done_);
    // The end of the read re-arms it for the order that waits longest.
    if (grouper_.pending() && !groupTimer_.isActive())
        armGroupTimer();
}

bool VenueFeed::dropRepeats(const Link& link) {
    if (!link.checksRepeats && !link.draining)
        return true;
    std::erase_if(fills_, [this](const venues::TakerFill& fill) {
        return fill.tradeId != 0 && handedOn_.handedOn(fill.order.symbol, fill.tradeId);
    });
    return !fills_.empty();
}

void VenueFeed::remember(const venues::TakerFill& fill) {
    if (fill.tradeId != 0)
        handedOn_.add(fill.order.symbol, fill.tradeId);
}

void VenueFeed::readDone() {
    armGroupTimer();
}

// Armed when a read ends with an order pending, for the one that has waited
// longest; an order completed by the next message needs no wake-up.
void VenueFeed::armGroupTimer() {
    const auto began = grouper_.oldestBeganMs();
    if (!began) {
        groupTimer_.stop();
        return;
    }
    const std::int64_t due = *began + groupWindowMs_;
    if (groupTimer_.isActive() && due == groupDueMs_)
        return;
    groupDueMs_ = due;
    groupTimer_.start(static_cast<int>(std::max<std::int64_t>(0, due - clock_.elapsed())));
}

void VenueFeed::groupTimerFired() {
    grouper_.flushBegunBy(clock_.elapsed() - groupWindowMs_, done_);
    handOn(done_);
    armGroupTimer();
}

void VenueFeed::deliverMessage(std::string_view text) {
    message(*links_[active_], text, false);
    armGroupTimer();
}

void VenueFeed::flushOrders() {
    groupTimer_.stop();
    grouper_.flush(done_);
    handOn(done_);
}

void VenueFeed::handOn(std::vector<TakerOrder>& orders) {
    for (const TakerOrder& order : orders)
        orders_.takerOrder(order);
    orders.clear();
}

void VenueFeed::closed(Link& link) {
    link.session.setReading(false);
    link.session.setFraming(false);
    if (&link != links_[active_].get()) {
        link.draining = false;
        // The old one after a switch; or a next one that ended before it
        // traded, tried again a little later while the current one lasts.
        if (!link.traded && !stopped_ && session().reading())
            rolloverTimer_.start(NextRetryMs);
        return;
    }
    Link& next = *links_[1 - active_];
    if (!stopped_ && !next.draining && next.session.attemptActive()) {
        // Ended before the next one traded: that one takes over as it stands.
        active_ = 1 - active_;
        if (next.session.reading())
            goLive(next);
        else
            setState(State::Connecting);
        return;
    }
    // An old one still draining goes too: the venue is about to end it.
    endDrain();
    flushOrders();
    keepAliveTimer_.stop();
    silenceTimer_.stop();
    rolloverTimer_.stop();
    if (stopped_) {
        setState(State::Idle);
        return;
    }
    status_.reason = !closeReason_.isEmpty() ? closeReason_ : link.session.socket().errorString();
    const int delay = policy_.nextDelayMs(QRandomGenerator::global()->generateDouble());
    retryTimer_.start(delay);
    status_.nextAttemptMs = QDateTime::currentMSecsSinceEpoch() + delay;
    setState(State::Waiting);
}

void VenueFeed::sendKeepAlive() {
    if (keepAlive_.pingText.empty())
        session().sendPing();
    else
        session().sendText(keepAlive_.pingText);
}

void VenueFeed::silenceTimerFired() {
    if (!session().reading())
        return;
    const qint64 silence = sinceLive_.isValid() ? sinceLive_.elapsed() : keepAlive_.silenceLimitMs;
    if (silence < keepAlive_.silenceLimitMs) {
        silenceTimer_.start(static_cast<int>(keepAlive_.silenceLimitMs - silence));
        return;
    }
    closeReason_ = QStringLiteral("no trades for %1 s").arg(keepAlive_.silenceLimitMs / 1000);
    session().closeNow();
}

void VenueFeed::setState(State state) {
    status_.state = state;
    if (statusChanged)
        statusChanged();
}

QString feedStateText(const VenueFeed::Status& status, qint64 nowMs) {
    switch (status.state) {
    case VenueFeed::State::Idle:
        return QStringLiteral("not connected");
    case VenueFeed::State::Connecting:
        return QStringLiteral("connecting");
    case VenueFeed::State::Live:
        if (status.lastMessageMs == 0)
            return QStringLiteral("live, no trade yet");
        if (status.lastMessageMs == VenueFeed::Status::Undated)
            return QStringLiteral("live");
        return QStringLiteral("live, last trade %1 s ago")
            .arg(std::max<qint64>(0, (nowMs - status.lastMessageMs) / 1000));
    case VenueFeed::State::Waiting:
        return QStringLiteral("waiting to retry (%1), next attempt at %2")
            .arg(status.reason,
                 QDateTime::fromMSecsSinceEpoch(status.nextAttemptMs).time().toString(u"HH:mm:ss"));
    }
    return {};
}

} // namespace tw
