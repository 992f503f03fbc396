// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The data module: owns the signal listener, created before the main window.

#include "AlertEvent.h"
#include "AllowList.h"
#include "AppConfig.h"
#include "JsonReader.h"
#include "Platform.h"
#include "SignalSink.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <exception>

class QTcpServer;
class TNewClient;

class TDataFunctions : public QObject {
    Q_OBJECT
public:
    // No more clients than this at once, so a flood of connections cannot
    // starve the trade stream of descriptors. When all are taken, the one
    // that has waited longest without sending makes room for a newcomer.
    static constexpr int MaxClients = 64;
    // One sender's further connections are closed at once.
    static constexpr int MaxClientsPerSender = 8;
    static constexpr int ListenBacklog = 15;

    // Starts the listener at once; SocketServerDown tells whether that failed.
    TDataFunctions(tw::Platform& platform, tw::ListenerConfig config, QObject* parent = nullptr);
    ~TDataFunctions() override;

    std::int32_t LaggedPrice = 0;
    QByteArray MyHostName;
    bool SocketServerDown = false;

    // Receives the signal rows; set once the main window exists.
    tw::SignalSink* MainWindow = nullptr;
    // Accepted signals also go here (forwarding); none: the window only.
    tw::AlertEventSink* Alerts = nullptr;

    QTcpServer* MyServer = nullptr;

    void DataModuleCreate(QObject* Sender);
    void DataModuleDestroy(QObject* Sender);
    void MyServerClientConnect(QObject* Sender, TNewClient* Client, std::uint16_t Error);
    void ClientDataAvailable(QObject* Sender, std::uint16_t ErrCode);
    void MyServerBgException(QObject* Sender, const std::exception& E, bool& CanClose);
    void ClientBgException(QObject* Sender, const std::exception& E, bool& CanClose);

    tw::Platform& platform() const { return Platform_; }
    const tw::ListenerConfig& config() const { return Config_; }
    // A secret read later (from the secret store) or changed while running;
    // `kept` without a secret refuses every signal.
    void setSecret(const QByteArray& secret, bool kept);
    // The clients being served (accepted and not yet released).
    int clientCount() const;

private:
    // Signals must carry a secret, or are all refused while none is known.
    bool Guarded() const { return !Config_.secret.isEmpty() || Config_.secretKept; }
    QByteArray ExtractJsonBody(const QByteArray& Line) const;
    void AddSignalRow(const QString& Text, bool Long, bool Error);
    void SendReplyLine(TNewClient* Client, const QByteArray& Text);
    void SendUsagePage(TNewClient* Client);
    // With a secret set: true, after a 403 and a debug line, when Signal (null:
    // unreadable) lacks it.
    bool RefuseWithoutSecret(TNewClient* Client, const tw::json::Value* Signal);
    void MyServerIncoming(qintptr SocketDescriptor);
    // False when Client must be turned away; when every slot is taken it
    // makes room for Client.
    bool AdmitClient(TNewClient* Client);

    tw::Platform& Platform_;
    tw::ListenerConfig Config_;
    tw::listener::AllowList Allowed_;
};
