// SPDX-License-Identifier: GPL-3.0-or-later
#include "TNewClient.h"

#include "UsageReply.h"

#include <QTimer>
#include <sys/socket.h>

TNewClient::TNewClient(QObject* parent) : QTcpSocket(parent), IdleTimer_(new QTimer(this)) {
    IdleTimer_->setSingleShot(true);
    IdleTimer_->setInterval(SilentTimeoutMs);
    connect(IdleTimer_, &QTimer::timeout, this, &TNewClient::IdleTimeout);
    IdleTimer_->start();
    connect(this, &QIODevice::readyRead, this, &TNewClient::ReadPending);
    connect(this, &QAbstractSocket::disconnected, this, &TNewClient::PeerClosed);
}

TNewClient::~TNewClient() {
    // The socket's own destructor closes the connection and would signal a
    // half-destroyed client.
    disconnect(this, &QAbstractSocket::disconnected, this, &TNewClient::PeerClosed);
}

void TNewClient::SetLineMode(const QByteArray& lineEnd, bool lineEdit,
                             tw::listener::LineSignals lineSignals) {
    Reader_ =
        tw::listener::SignalRequestReader(tw::listener::LineReader(lineEnd, lineEdit), lineSignals);
    Reading_ = true;
    // Bytes that came with the connection arrive before any readyRead of ours.
    if (bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &TNewClient::ReadPending, Qt::QueuedConnection);
}

void TNewClient::GreetTypedClients(std::function<void(TNewClient* Client)> greet) {
    Greet_ = std::move(greet);
    GreetingTimer_ = new QTimer(this);
    GreetingTimer_->setSingleShot(true);
    connect(GreetingTimer_, &QTimer::timeout, this, [this] { MaybeGreet(true); });
    GreetingTimer_->start(GreetingGraceMs);
}

void TNewClient::MaybeGreet(bool graceOver) {
    if (!Greet_ || Greeted_ || Delivered_ || Releasing_)
        return;
    using Form = tw::listener::SignalRequestReader::Form;
    const Form form = Reader_.form();
    if (form == Form::Typed || (graceOver && form == Form::Undecided && Silent_)) {
        Greeted_ = true;
        Greet_(this);
    }
}

void TNewClient::ReadPending() {
    if (bytesAvailable() > 0)
        Heard();
    if (Delivered_) {
        // Anything after the request is never examined.
        skip(bytesAvailable());
        return;
    }
    if (!Reading_)
        return;
    Reader_.feed(readAll());
    // A final answer already given makes an interim one meaningless.
    if (Reader_.takeContinueDue() && !Greeted_)
        write(tw::listener::continueReply());
    MaybeGreet(false);
    if (Reader_.complete())
        Deliver();
    else if (Reader_.tooLong())
        DropTooLong();
}

void TNewClient::DropTooLong() {
    if (Releasing_)
        return;
    // Its tail is no line of its own: no row, no reply.
    if (OnLineTooLong)
        OnLineTooLong(this);
    Drop();
}

void TNewClient::Heard() {
    LastHeard_ = std::chrono::steady_clock::now();
    if (Silent_) {
        Silent_ = false;
        // A sender gets the full bound, counted from its first byte.
        IdleTimer_->start(IdleTimeoutMs);
    }
}

void TNewClient::PeerClosed() {
    if (Reading_ && !Delivered_ && !Releasing_) {
        Reader_.feed(readAll());
        if (Reader_.complete() || Reader_.finish())
            Deliver();
        else if (Reader_.tooLong())
            DropTooLong();
    }
    Releasing_ = true;
    deleteLater();
}

void TNewClient::Deliver() {
    MaybeGreet(false);
    Delivered_ = true;
    if (!OnDataAvailable)
        return;
    try {
        OnDataAvailable(this, 0);
    } catch (const std::exception& e) {
        bool canClose = true;
        if (OnBgException)
            OnBgException(this, e, canClose);
        if (canClose)
            Drop();
    }
}

void TNewClient::ShutdownAndRelease(bool drainInput) {
    Releasing_ = true;
    // The idle timer stays: it also ends a peer that never takes the reply.
    if (state() == QAbstractSocket::UnconnectedState) {
        deleteLater();
        return;
    }
    if (!drainInput) {
        flush();
        disconnectFromHost(); // PeerClosed releases once the last byte is out
        return;
    }
    // Closing with unread input would reset the connection, and the peer's
    // stack could drop the answer unread; PeerClosed releases at its close.
    connect(this, &QIODevice::bytesWritten, this, &TNewClient::HalfCloseWhenSent);
    flush();
    HalfCloseWhenSent();
}

void TNewClient::HalfCloseWhenSent() {
    if (HalfClosed_ || bytesToWrite() > 0)
        return;
    HalfClosed_ = true;
    ::shutdown(static_cast<int>(socketDescriptor()), SHUT_WR);
}

void TNewClient::Drop() {
    Releasing_ = true;
    abort();
    deleteLater();
}

void TSignalServer::incomingConnection(qintptr socketDescriptor) {
    if (OnIncoming)
        OnIncoming(socketDescriptor);
}
