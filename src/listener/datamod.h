#pragma once

// The data module: owns the signal listener, created before the main window.

#include "AppConfig.h"
#include "Platform.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>

class QTcpServer;
class TfrmMain;

class TDataFunctions : public QObject {
    Q_OBJECT
public:
    // Starts the listener at once; SocketServerDown tells whether that failed.
    TDataFunctions(tw::Platform& platform, tw::ListenerConfig config, QObject* parent = nullptr);
    ~TDataFunctions() override;

    std::int32_t LaggedPrice = 0;
    QByteArray MyHostName;
    bool SocketServerDown = false;

    // The main window that receives signal rows; set once it exists.
    TfrmMain* MainWindow = nullptr;

    QTcpServer* MyServer = nullptr;

    void DataModuleCreate(QObject* Sender);
    void DataModuleDestroy(QObject* Sender);

    tw::Platform& platform() const { return Platform_; }
    const tw::ListenerConfig& config() const { return Config_; }

private:
    tw::Platform& Platform_;
    tw::ListenerConfig Config_;
};
