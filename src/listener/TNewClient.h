// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One accepted connection of the signal listener.

#include "DateTime.h"
#include "SignalRequest.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>

class QTimer;

class TNewClient : public QTcpSocket {
    Q_OBJECT
public:
    // A client that has not sent its request by then is dropped, so idle and
    // half-open connections cannot use up the process's descriptors. One that
    // has sent nothing at all gets less: a webhook sender gives up after 3 s.
    static constexpr int SilentTimeoutMs = 10000;
    static constexpr int IdleTimeoutMs = 30000;
    // An HTTP sender sends its request with its connection, a typed client
    // waits for the usage page: a client that has sent nothing by then is
    // greeted with it.
    static constexpr int GreetingGraceMs = 200;

    explicit TNewClient(QObject* parent = nullptr);
    ~TNewClient() override;

    tw::TDateTime ConnectTime = 0.0;

    // Runs once, when the request is complete (or the client closed leaving
    // text); the handler takes it with ReceiveRequest().
    std::function<void(QObject* Sender, std::uint16_t ErrCode)> OnDataAvailable;
    // An error escaping a handler; the client is dropped when CanClose comes back true.
    std::function<void(QObject* Sender, const std::exception& E, bool& CanClose)> OnBgException;
    // The first line ran past the line limit; the client is dropped right after.
    std::function<void(QObject* Sender)> OnLineTooLong;

    // Switches reading on: lines end with lineEnd; lineEdit applies backspace
    // and tab; lineSignals says whether an HTTP request line can be a signal.
    void SetLineMode(const QByteArray& lineEnd, bool lineEdit,
                     tw::listener::LineSignals lineSignals = tw::listener::LineSignals::Read);
    // A typed client is greeted before its request: `greet` runs once, as
    // soon as its bytes cannot begin an HTTP POST request, or when it has sent
    // nothing within GreetingGraceMs. An HTTP client is answered after its
    // request alone.
    void GreetTypedClients(std::function<void(TNewClient* Client)> greet);
    // The greeting has gone out: what follows it is no longer the answer.
    bool Greeted() const { return Greeted_; }
    tw::listener::SignalRequest ReceiveRequest() { return Reader_.take(); }

    // Sends what is buffered, then closes; the client releases itself once the
    // connection is closed, never inside the handler that asked. With
    // drainInput the sending side is shut first and what the peer still
    // sends is read and dropped until it closes: a body it was refused
    // cannot reset the answer away.
    void ShutdownAndRelease(bool drainInput = false);
    // Closes at once, without a reply, and releases the client.
    void Drop();
    // The idle bound: the client is dropped.
    void IdleTimeout() { Drop(); }
    QTimer* IdleTimer() const { return IdleTimer_; }
    // Closing or closed: no longer counts as served.
    bool Releasing() const { return Releasing_; }
    // No byte received yet.
    bool Silent() const { return Silent_; }
    // When the last byte came, or the connection while silent.
    std::chrono::steady_clock::time_point LastHeard() const { return LastHeard_; }

private:
    void ReadPending();
    void PeerClosed();
    void Deliver();
    void DropTooLong();
    void Heard();
    void MaybeGreet(bool graceOver);
    void HalfCloseWhenSent();

    tw::listener::SignalRequestReader Reader_;
    QTimer* IdleTimer_ = nullptr;
    QTimer* GreetingTimer_ = nullptr;
    std::function<void(TNewClient* Client)> Greet_;
    bool Greeted_ = false;
    bool HalfClosed_ = false;
    bool Reading_ = false;
    bool Delivered_ = false;
    bool Releasing_ = false;
    bool Silent_ = true;
    std::chrono::steady_clock::time_point LastHeard_ = std::chrono::steady_clock::now();
};

// The listening socket: hands every accepted connection to OnIncoming.
class TSignalServer : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;
    std::function<void(qintptr SocketDescriptor)> OnIncoming;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
