// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamSession.h"

#include "HostCheck.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <algorithm>
#include <stdexcept>

namespace tw {

namespace {

// Close status codes (RFC 6455 section 7.4.1).
constexpr std::uint16_t ProtocolError = 1002;
constexpr std::uint16_t MessageTooBig = 1009;

QSslConfiguration makeContext(const QString& caFile) {
    QSslConfiguration context = QSslConfiguration::defaultConfiguration();
    context.setPeerVerifyMode(QSslSocket::VerifyPeer);
    context.setProtocol(QSsl::TlsV1_2OrLater);
    if (!caFile.isEmpty()) {
        // Setting the list ends on-demand loading, so the system's roots go in first.
        QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
        // A file that yields no certificates adds nothing, and the system's roots remain.
        roots += QSslCertificate::fromPath(caFile, QSsl::Pem);
        context.setCaCertificates(roots);
    }
    return context;
}

std::vector<std::string> toStd(const QStringList& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace

StreamSession::StreamSession(StreamSink& sink, const StreamConfig& config)
    : sink_(sink), caFile_(config.caFile), reading_(true), host_(config.host), port_(config.port) {
    // Sized once and reused for each read, so the views handed to the sink from it last only for
    // the call.
    readBuffer_.resize(ReadBlockSize);

    upgradeTimer_.setSingleShot(true);
    upgradeTimer_.setInterval(UpgradeTimeoutMs);
    idleTimer_.setSingleShot(true);
    // A coarse timer may round the rest of a silence up past the full interval.
    idleTimer_.setTimerType(Qt::PreciseTimer);
    idleTimer_.setInterval(IdleTimeoutMs);
    QObject::connect(&upgradeTimer_, &QTimer::timeout, &receiver_, [this] { upgradeTimeout(); });
    QObject::connect(&idleTimer_, &QTimer::timeout, &receiver_, [this] { idleTimerFired(); });
}

StreamSession::~StreamSession() {
    if (!socket_)
        return;
    // Closing the socket signals: nobody may hear it any more.
    QObject::disconnect(socket_.get(), nullptr, &receiver_, nullptr);
    socket_->abort();
}

// Creates the socket on first use and connects its signals just once; later attempts reuse the
// same object, so no handler runs twice.
QSslSocket& StreamSession::socket() {
    if (socket_)
        return *socket_;
    socket_ = std::make_unique<QSslSocket>();
    socket_->setObjectName(QStringLiteral("WebSockets"));
    QSslSocket* created = socket_.get();
    QObject::connect(created, &QSslSocket::connected, &receiver_, [this] { onConnected(); });
    QObject::connect(created, &QSslSocket::encrypted, &receiver_, [this] { onEncrypted(); });
    QObject::connect(created, &QSslSocket::readyRead, &receiver_, [this] { onReadyRead(); });
    QObject::connect(created, &QSslSocket::stateChanged, &receiver_,
                     [this](QAbstractSocket::SocketState state) { onStateChanged(state); });
    QObject::connect(created, &QSslSocket::errorOccurred, &receiver_,
                     [this](QAbstractSocket::SocketError error) {
                         // Qt numbers a refused connection 0, so adding 1 keeps it apart from the
                         // 0 that connectSocket stores at the start.
                         lastErrorCode_ = static_cast<std::uint16_t>(error + 1);
                     });
    return *socket_;
}

// Chooses whether the trade reader or the handshake watcher gets the data. The timers are touched
// only during an attempt: turning reading on ends the wait for the upgrade and begins the watch
// for silence. StartAttempt can thus turn it off before there is a connection.
void StreamSession::setReading(bool on) {
    reading_ = on;
    if (!attemptActive_)
        return;
    if (on) {
        upgradeTimer_.stop();
        pingOutstanding_ = false;
        lastHeard_.start();
        idleTimer_.start(IdleTimeoutMs);
    } else {
        idleTimer_.stop();
    }
}

void StreamSession::setFraming(bool on) {
    framing_ = on;
    if (!on) {
        decoder_.reset();
        answer_.reset();
    }
}

const QSslConfiguration& StreamSession::context() {
    if (!context_)
        context_ = makeContext(caFile_);
    return *context_;
}

// Only notes the wish, and only between attempts; onConnected puts the configuration on the socket
// just before encryption starts.
void StreamSession::applyContext() {
    if (!attemptActive_ && (!socket_ || socket_->state() == QAbstractSocket::UnconnectedState))
        contextWanted_ = true;
}

void StreamSession::setAddress(const QString& host, quint16 port) {
    if (attemptActive_)
        return; // the running attempt keeps its address
    host_ = host;
    port_ = port;
}

void StreamSession::connectSocket() {
    QSslSocket* socket = &this->socket();
    // Both are tested, because attemptActive_ outlasts the socket's connection until the queued
    // endAttempt has run.
    if (attemptActive_ || socket->state() != QAbstractSocket::UnconnectedState) {
        sink_.WebSocketsError();
        return;
    }
    attemptActive_ = true;
    // The new number lets calls left over from the previous attempt see that they are stale.
    ++generation_;
    connectedNotified_ = false;
    encrypted_ = false;
    closing_ = false;
    pingOutstanding_ = false;
    lastErrorCode_ = 0;
    lastViolation_ = ws::Violation::None;
    pendingWrites_.clear();
    answer_.reset();
    retryAfterSecs_.reset();
    decoder_.reset();
    socket->setPeerVerifyName(host_);
    // TCP first: the handshake starts once connected (see onConnected).
    socket->connectToHost(host_, port_);
}

void StreamSession::writeText(std::string_view text) {
    if (!attemptActive_) {
        sink_.WebSocketsError();
        return;
    }
    if (closing_)
        return; // lost with the connection
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // The upgrade request is written from the connected notification, before TLS is up, so it
    // waits here until onEncrypted has checked the certificate.
    if (encrypted_)
        socket().write(bytes);
    else
        pendingWrites_.push_back(std::move(bytes));
}

void StreamSession::sendText(std::string_view text) {
    sendFrame(ws::Opcode::Text, text);
}

void StreamSession::sendPing() {
    sendFrame(ws::Opcode::Ping, {});
}

void StreamSession::closeNow() {
    if (attemptActive_)
        abortConnection();
}

// Feeds the watcher one chunk and is true only once the answer has switched protocols. An answer
// that grows too long ends the connection at once; a refusal only records the pause it asks for.
bool StreamSession::upgradeAnswerSeen(std::string_view chunk) {
    const auto status = answer_.feed(chunk);
    if (status == ws::UpgradeAnswer::Status::TooLong)
        abortConnection();
    // Kept apart from answer_, which setFraming(false) resets, and taken once, so later chunks of
    // the same refusal do not change it.
    if (status == ws::UpgradeAnswer::Status::NoSwitch && !retryAfterSecs_)
        retryAfterSecs_ = answer_.retryAfter(QDateTime::currentSecsSinceEpoch());
    return status == ws::UpgradeAnswer::Status::Switch;
}

// The pause is capped in seconds before it is multiplied, so a huge value cannot overflow. With a
// 10 s reconnect interval, a request for 3 s still waits 10 s, and one for 30 s waits 30 s if the
// cap allows it.
int StreamSession::retryDelayMs() const {
    if (!retryAfterSecs_)
        return ReconnectIntervalMs;
    // A shorter wait than ours is no reason to ask sooner.
    const std::int64_t ms = std::min<std::int64_t>(*retryAfterSecs_, MaxRetryAfterMs / 1000) * 1000;
    return static_cast<int>(std::max<std::int64_t>(ms, ReconnectIntervalMs));
}

void StreamSession::upgradeTimeout() {
    // reading_ is turned on when the answer is recognised, so if it is still off the upgrade never
    // came.
    if (attemptActive_ && !reading_)
        abortConnection();
}

// The first full silence sends a ping and the second ends the connection, so a dead peer is
// noticed after about two intervals.
void StreamSession::idleTimeout() {
    if (!attemptActive_ || closing_)
        return;
    if (pingOutstanding_) {
        abortConnection(); // the network dropped us without a word
        return;
    }
    sendFrame(ws::Opcode::Ping, {});
    pingOutstanding_ = true;
    // Restarts the clock so that the ping gets a whole interval. Any bytes that arrive, not just a
    // pong, clear pingOutstanding_.
    lastHeard_.start();
    idleTimer_.start(IdleTimeoutMs);
}

// Arriving data only restarts lastHeard_, not the timer, which saves a timer restart per read. If
// the interval were 30 s and data last came 20 s into it, the timer would fire after 10 s of
// silence and be set for the remaining 20 s.
void StreamSession::idleTimerFired() {
    const qint64 silence = lastHeard_.isValid() ? lastHeard_.elapsed() : IdleTimeoutMs;
    if (silence < IdleTimeoutMs) {
        idleTimer_.start(static_cast<int>(IdleTimeoutMs - silence));
        return;
    }
    idleTimeout();
}

// Before the upgrade the bytes go raw to the watcher; afterwards they go through the decoder,
// which calls back into onTextMessage and onControlFrame.
void StreamSession::processIncoming(std::string_view bytes) {
    if (bytes.empty())
        return;
    counters_.bytes += bytes.size();
    pingOutstanding_ = false;
    lastHeard_.start();
    // Handlers may close the connection or change the flags, so both values are copied now and
    // compared after the calls.
    const std::uint64_t generation = generation_;
    const bool reading = reading_;
    if (!framing_ || !reading) {
        // Whatever has arrived is one chunk.
        if (reading)
            deliver([&] { sink_.WebSocketsDataAvailable(bytes); });
        else
            deliver([&] { sink_.HandshakeDataAvailable(bytes); });
        // Goes on only if the watcher turned reading on during this very call, with framing on and
        // the same attempt still open.
        if (generation != generation_ || closing_ || reading || !framing_ || !reading_)
            return;
        // The watcher has just seen the answer: the rest of these bytes is stream.
        if (answer_.status() != ws::UpgradeAnswer::Status::Switch)
            return;
        // With an offset of 180 in a chunk of 200 bytes, the last 20 go on to the decoder. The
        // minimum keeps remove_prefix within the view.
        bytes.remove_prefix(std::min(answer_.streamOffset(), bytes.size()));
        if (bytes.empty())
            return;
    }
    // feed is also false when the sink stopped it, so only a real violation is answered with a
    // close status.
    if (!decoder_.feed(bytes, *this) && decoder_.violation() != ws::Violation::None &&
        generation == generation_ && !closing_) {
        lastViolation_ = decoder_.violation();
        closeWithStatus(lastViolation_ == ws::Violation::MessageTooBig ? MessageTooBig
                                                                       : ProtocolError);
    }
}

bool StreamSession::onTextMessage(std::string_view payload) {
    const std::uint64_t generation = generation_;
    if (tap_)
        tap_(payload);
    deliverMessage(payload);
    // False stops the decoder, so no further message from this read is delivered once a handler
    // has closed the connection.
    return generation == generation_ && !closing_;
}

void StreamSession::deliverMessage(std::string_view payload) {
    ++counters_.messages;
    // Read afresh for each message, so a handler that turns reading off redirects the very next
    // one.
    if (reading_)
        deliver([&] { sink_.WebSocketsDataAvailable(payload); });
    else
        deliver([&] { sink_.HandshakeDataAvailable(payload); });
}

bool StreamSession::onControlFrame(ws::Opcode opcode, std::string_view payload) {
    switch (opcode) {
    case ws::Opcode::Ping:
        sendFrame(ws::Opcode::Pong, payload);
        return true;
    case ws::Opcode::Close: {
        // Answer with the status it gave (if any), then end.
        const std::string_view status = payload.substr(0, payload.size() >= 2 ? 2 : 0);
        // The Close must go out before closing_ is set, because sendFrame drops everything after
        // that.
        sendFrame(ws::Opcode::Close, status);
        closing_ = true;
        socket().disconnectFromHost();
        return false;
    }
    default:
        // A pong needs no work here: processIncoming cleared pingOutstanding_ when its bytes
        // arrived.
        return true;
    }
}

// Handlers run inside Qt's signal dispatch, which does not support exceptions passing through it,
// so what call throws is caught here.
template <typename Call> void StreamSession::deliver(Call call) {
    // What escapes a handler is the socket's exception notification.
    try {
        call();
    } catch (const std::exception& e) {
        sink_.WebSocketsException(e);
    } catch (...) {
        sink_.WebSocketsException(std::runtime_error("unknown exception"));
    }
}

void StreamSession::sendFrame(ws::Opcode opcode, std::string_view payload) {
    if (!encrypted_ || closing_)
        return;
    // Each frame gets a fresh key from the system's generator. The order of its bytes does not
    // matter, since the key travels with the frame.
    const quint32 random = QRandomGenerator::system()->generate();
    const ws::MaskKey key{static_cast<std::uint8_t>(random), static_cast<std::uint8_t>(random >> 8),
                          static_cast<std::uint8_t>(random >> 16),
                          static_cast<std::uint8_t>(random >> 24)};
    const std::string frame = ws::clientFrame(opcode, payload, key);
    socket().write(frame.data(), static_cast<qint64>(frame.size()));
}

void StreamSession::closeWithStatus(std::uint16_t code) {
    // High byte first, as the protocol wants: 1002 is 0x03EA and goes out as 0x03 0xEA.
    const char status[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    sendFrame(ws::Opcode::Close, {status, 2});
    closing_ = true;
    // Qt sends what is still waiting to be written before it disconnects, so the Close frame gets
    // out; abort would discard it.
    socket().disconnectFromHost();
}

void StreamSession::abortConnection() {
    // Set so that the read loop and the decoder's callbacks stop as soon as they regain control.
    // The state change that abort causes then leads to endAttempt.
    closing_ = true;
    socket().abort();
}

void StreamSession::onConnected() {
    if (!attemptActive_)
        return;
    // The configuration must be on the socket before encryption starts. The flag is cleared so
    // that it is applied once per request.
    if (contextWanted_) {
        socket().setSslConfiguration(context());
        contextWanted_ = false;
    }
    socket().startClientEncryption();
    connectedNotified_ = true;
    // Started here, so the limit covers the TLS handshake as well as the server's answer.
    upgradeTimer_.start();
    deliver([this] { sink_.WebSocketsSessionConnected(0); });
}

bool StreamSession::peerCertificateNamesHost() const {
    const QSslCertificate certificate = socket_->peerCertificate();
    // Without a certificate there is nothing to compare, so the host counts as not named.
    if (certificate.isNull())
        return false;
    CertificateNames names;
    const auto altNames = certificate.subjectAlternativeNames();
    names.dnsNames = toStd(altNames.values(QSsl::DnsEntry));
    names.ipAddresses = toStd(altNames.values(QSsl::IpAddressEntry));
    names.commonNames = toStd(certificate.subjectInfo(QSslCertificate::CommonName));
    return certificateMatchesHost(host_.toStdString(), names);
}

void StreamSession::onEncrypted() {
    if (!attemptActive_ || closing_)
        return;
    // Qt also accepts a matching common name beside alternative names of
    // another host; nothing is written before our own check.
    if (!peerCertificateNamesHost()) {
        pendingWrites_.clear();
        abortConnection();
        return;
    }
    encrypted_ = true;
    // Sent in the order written, so the request lines stay in sequence.
    for (const QByteArray& bytes : pendingWrites_)
        socket().write(bytes);
    pendingWrites_.clear();
}

void StreamSession::onReadyRead() {
    QSslSocket* socket = &this->socket();
    const std::uint64_t generation = generation_;
    // All conditions are tested again after each block, because processIncoming may have closed
    // the connection or let a handler do so.
    while (attemptActive_ && generation == generation_ && !closing_ &&
           socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(readBuffer_.data(), static_cast<qint64>(readBuffer_.size()));
        if (n <= 0)
            break;
        processIncoming({readBuffer_.data(), static_cast<std::size_t>(n)});
    }
    // Bytes that arrive after the close began are thrown away unread.
    if (closing_ || !attemptActive_)
        socket->skip(socket->bytesAvailable());
    else if (reading_ && generation == generation_)
        deliver([&] { sink_.WebSocketsReadDone(); });
}

void StreamSession::onStateChanged(QAbstractSocket::SocketState state) {
    if (state != QAbstractSocket::UnconnectedState || !attemptActive_)
        return;
    // Never inside the socket's own call (connectToHost can fail at once).
    const std::uint64_t generation = generation_;
    // The call carries the attempt's number, so if another attempt has begun by the time it runs,
    // endAttempt ignores it.
    QMetaObject::invokeMethod(
        &receiver_, [this, generation] { endAttempt(generation); }, Qt::QueuedConnection);
}

void StreamSession::endAttempt(std::uint64_t generation) {
    // Also drops a second queued call for the same attempt, so the sink hears of each close once.
    if (generation != generation_ || !attemptActive_)
        return;
    // A failed attempt still has its connected notification; its writes are lost.
    if (!connectedNotified_) {
        connectedNotified_ = true;
        deliver([this] { sink_.WebSocketsSessionConnected(lastErrorCode_); });
    }
    // All state is cleared before the closed notification, so the handler finds the session ready
    // for a new attempt.
    attemptActive_ = false;
    encrypted_ = false;
    closing_ = false;
    pendingWrites_.clear();
    upgradeTimer_.stop();
    idleTimer_.stop();
    deliver([this] { sink_.WebSocketsSessionClosed(0); });
}

} // namespace tw
