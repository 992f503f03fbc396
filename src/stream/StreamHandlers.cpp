// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmexAdapter.h"
#include "StreamConnection.h"
#include "Upgrade.h"

namespace tw {

namespace {

// Drives one connection attempt after another: build the target, connect, write the upgrade
// request, watch for the answer, then read trades until the session closes and the timer begins
// again. The click and the timer tick meet in StartAttempt, and the session reports back through
// the StreamSink overrides. CanReceiveJson and the session's reading flag go on when the upgrade
// answer is seen and off at each start and close.
QString streamUrl(const QString& host, const QString& symbol) {
    return QStringLiteral("wss://") + host + QStringLiteral("/realtime?subscribe=trade:") + symbol;
}

} // namespace

// session_ is built from the member config_, since the parameter has been moved from; config_ must
// therefore stay declared before session_.
StreamConnection::StreamConnection(Platform& platform, StreamConfig config, MonitorState& state,
                                   StreamView& view, QObject* parent)
    : QObject(parent), BitmexReconnect(new QTimer(this)), platform_(platform),
      config_(std::move(config)), state_(state), view_(view), session_(*this, config_) {
    setObjectName(QStringLiteral("StreamConnection"));
    BitmexReconnect->setObjectName(QStringLiteral("BitmexReconnect"));
    // Coarse timers may fire up to 5 % early; a retry must not.
    BitmexReconnect->setTimerType(Qt::PreciseTimer);
    BitmexReconnect->setInterval(StreamSession::ReconnectIntervalMs);
    connect(BitmexReconnect, &QTimer::timeout, this,
            [this] { BitmexReconnectTimer(BitmexReconnect); });
}

// The plain trade target, with the liquidation channels only when they are followed.
QString StreamConnection::streamTarget() const {
    const QString target = streamUrl(config_.host, view_.contractSymbol());
    if (!liquidations_)
        return target;
    std::string extended = target.toStdString();
    std::vector<std::string> unused;
    liquidations_->subscribe(extended, unused);
    return QString::fromStdString(extended);
}

void StreamConnection::followLiquidations(std::vector<std::string> symbols,
                                          venues::LiquidationSink& sink) {
    // With no parser, liquidations_ stays empty and streamTarget gives the plain trade target.
    if (auto parser = venues::makeLiquidationParser(venues::BitmexAdapter::Id, symbols))
        liquidations_.emplace(std::move(parser), std::move(symbols), sink);
}

void StreamConnection::btnConnectClick(QObject* Sender) {
    if (view_.ReplayStandsIn())
        return;
    // Built anew for each attempt from the view's current symbol, and read once the socket is
    // connected.
    state_.TradeCouple = streamTarget();
    view_.setContractReadOnly(true);
    view_.setConnectEnabled(Sender, false);
    state_.CanReceiveJson = false;
    StartAttempt();
}

void StreamConnection::BitmexReconnectTimer(QObject*) {
    // Asked again at each tick: the timer repeats and is not stopped on this path.
    if (view_.ReplayStandsIn())
        return;
    state_.TradeCouple = streamTarget();
    StartAttempt();
}

void StreamConnection::StartAttempt() {
    // The timer repeats, so left running it would fire into the attempt it has just started.
    BitmexReconnect->stop();
    session_.applyContext();
    state_.TotalPurchaseCounterReset = 0;
    session_.setReading(false);
    state_.CanReceiveJson = false;
    // The address must be set before connectSocket, because the session ignores a new one while an
    // attempt is active.
    session_.setAddress(config_.host, config_.port);
    session_.connectSocket();
}

// Also runs for an attempt that failed to connect; the lines written then are queued and thrown
// away when the attempt ends.
void StreamConnection::WebSocketsSessionConnected(std::uint16_t) {
    view_.setConnectEnabled(nullptr, false);
    const auto lines = ws::upgradeRequestLines(state_.TradeCouple.toStdString(),
                                               config_.host.toStdString(), config_.port);
    for (const std::string& line : lines)
        session_.writeText(line);
    session_.setFraming(true);
}

void StreamConnection::HandshakeDataAvailable(std::string_view chunk) {
    try {
        if (session_.upgradeAnswerSeen(chunk)) {
            state_.CanReceiveJson = true;
            // The session looks at this flag when the call returns, and passes any bytes behind
            // the answer in the same chunk to the frame decoder.
            session_.setReading(true);
        }
    } catch (...) {
        // A chunk the watcher cannot read is dropped.
    }
}

void StreamConnection::WebSocketsSessionClosed(std::uint16_t) {
    view_.setContractReadOnly(false);
    view_.setConnectEnabled(nullptr, true);
    state_.CanReceiveJson = false;
    session_.setReading(false);
    // A server that refused with Retry-After is given the pause it asked for.
    BitmexReconnect->setInterval(session_.retryDelayMs());
    // This also resets the decoder and the upgrade answer, so nothing half read reaches the next
    // connection.
    session_.setFraming(false);
    BitmexReconnect->start();
    view_.AddEventRow(QStringLiteral("Disconnected..."),
                      {QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("..."),
                       QStringLiteral("...")});
}

void StreamConnection::WebSocketsError() {
    platform_.beep();
}

void StreamConnection::WebSocketsException(const std::exception&) {
    platform_.beep();
}

} // namespace tw
