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

VenueFeed::VenueFeed(std::unique_ptr<venues::VenueAdapter> adapter, venues::Endpoint endpoint,
                     const QString& caFile, std::vector<std::string> symbols,
                     venues::TakerOrderSink& orders, QObject* parent)
    : QObject(parent), adapter_(std::move(adapter)), endpoint_(std::move(endpoint)),
      symbols_(std::move(symbols)), orders_(orders), keepAlive_(adapter_->keepAlive()),
      session_(*this, sessionConfig(endpoint_, caFile)) {
    setObjectName(
        QStringLiteral("VenueFeed_") +
        QString::fromUtf8(adapter_->id().data(), static_cast<qsizetype>(adapter_->id().size())));
    setUp(retryTimer_, true, ReconnectPolicy::FirstDelayMs);
    setUp(keepAliveTimer_, false, std::max(keepAlive_.pingIntervalMs, 1));
    setUp(silenceTimer_, true, keepAlive_.silenceLimitMs);
    setUp(groupTimer_, true, GroupWindowMs);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { start(); });
    connect(&keepAliveTimer_, &QTimer::timeout, this, [this] { sendKeepAlive(); });
    connect(&silenceTimer_, &QTimer::timeout, this, [this] { silenceTimerFired(); });
    connect(&groupTimer_, &QTimer::timeout, this, [this] { flushOrders(); });
}

VenueFeed::~VenueFeed() {
    stopped_ = true;
}

void VenueFeed::start() {
    stopped_ = false;
    retryTimer_.stop();
    if (session_.attemptActive())
        return;
    closeReason_.clear();
    tradedThisConnection_ = false;
    session_.applyContext();
    session_.setReading(false);
    session_.setAddress(QString::fromStdString(endpoint_.host), endpoint_.port);
    setState(State::Connecting);
    session_.connectSocket();
}

void VenueFeed::stop() {
    stopped_ = true;
    retryTimer_.stop();
    if (session_.attemptActive())
        session_.closeNow();
    else
        setState(State::Idle);
}

void VenueFeed::followLiquidations(std::unique_ptr<venues::LiquidationParser> parser,
                                   std::vector<std::string> symbols,
                                   venues::LiquidationSink& sink) {
    liquidationParser_ = std::move(parser);
    liquidationSymbols_ = std::move(symbols);
    liquidationSink_ = &sink;
}

void VenueFeed::WebSocketsSessionConnected(std::uint16_t) {
    std::string target = adapter_->upgradeTarget(endpoint_, symbols_);
    std::vector<std::string> unused;
    if (liquidationParser_)
        liquidationParser_->subscribe(liquidationSymbols_, target, unused);
    session_.writeText(
        ws::clientUpgradeRequest(target, endpoint_.host, endpoint_.port, freshKey()));
    session_.setFraming(true);
}

void VenueFeed::HandshakeDataAvailable(std::string_view chunk) {
    if (session_.upgradeAnswerSeen(chunk)) {
        session_.setReading(true);
        std::vector<std::string> messages = adapter_->subscribeMessages(symbols_);
        if (liquidationParser_) {
            std::string unused;
            liquidationParser_->subscribe(liquidationSymbols_, unused, messages);
        }
        for (const std::string& message : messages)
            session_.sendText(message);
        if (keepAlive_.pingIntervalMs > 0)
            keepAliveTimer_.start();
        sinceLive_.start();
        silenceTimer_.start(keepAlive_.silenceLimitMs);
        setState(State::Live);
        return;
    }
    if (const int code = session_.answerStatus()) {
        // Refused: no use waiting for the server to hang up.
        policy_.refused(code, session_.retryAfterSecs());
        closeReason_ = QStringLiteral("refused with HTTP %1").arg(code);
        session_.closeNow();
    }
}

// A liquidation goes to its own sink and never to the trade parser: it is
// no taker order and never counts as one.
bool VenueFeed::readLiquidations(std::string_view text) {
    if (!liquidationParser_)
        return false;
    liquidations_.clear();
    switch (liquidationParser_->parse(text, QDateTime::currentMSecsSinceEpoch(), liquidations_)) {
    case venues::LiquidationRead::Other:
        return false;
    case venues::LiquidationRead::Bad:
        ++unreadable_;
        return true;
    case venues::LiquidationRead::Liquidations:
        for (const Liquidation& liquidation : liquidations_)
            liquidationSink_->liquidation(liquidation);
        return true;
    }
    return true;
}

void VenueFeed::WebSocketsDataAvailable(std::string_view text) {
    if (readLiquidations(text))
        return;
    fills_.clear();
    const venues::MessageKind kind = adapter_->parse(text, fills_);
    switch (kind) {
    case venues::MessageKind::Trades:
    case venues::MessageKind::Snapshot:
        sinceLive_.start();
        status_.lastMessageMs = QDateTime::currentMSecsSinceEpoch();
        if (!tradedThisConnection_) {
            tradedThisConnection_ = true;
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
    for (const venues::TakerFill& fill : fills_)
        grouper_.add(fill, done_);
    handOn(done_);
    if (grouper_.pending() && !groupTimer_.isActive())
        groupTimer_.start();
}

void VenueFeed::deliverMessage(std::string_view message) {
    WebSocketsDataAvailable(message);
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

void VenueFeed::WebSocketsSessionClosed(std::uint16_t) {
    flushOrders();
    keepAliveTimer_.stop();
    silenceTimer_.stop();
    session_.setReading(false);
    session_.setFraming(false);
    if (stopped_) {
        setState(State::Idle);
        return;
    }
    status_.reason = !closeReason_.isEmpty() ? closeReason_ : session_.socket().errorString();
    const int delay = policy_.nextDelayMs(QRandomGenerator::global()->generateDouble());
    retryTimer_.start(delay);
    status_.nextAttemptMs = QDateTime::currentMSecsSinceEpoch() + delay;
    setState(State::Waiting);
}

void VenueFeed::sendKeepAlive() {
    if (keepAlive_.pingText.empty())
        session_.sendPing();
    else
        session_.sendText(keepAlive_.pingText);
}

void VenueFeed::silenceTimerFired() {
    if (!session_.reading())
        return;
    const qint64 silence = sinceLive_.isValid() ? sinceLive_.elapsed() : keepAlive_.silenceLimitMs;
    if (silence < keepAlive_.silenceLimitMs) {
        silenceTimer_.start(static_cast<int>(keepAlive_.silenceLimitMs - silence));
        return;
    }
    closeReason_ = QStringLiteral("no trades for %1 s").arg(keepAlive_.silenceLimitMs / 1000);
    session_.closeNow();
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
