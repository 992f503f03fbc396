#include "unit1.h"

void TfrmMain::btnConnectClick(QObject*) {}
void TfrmMain::BitmexReconnectTimer(QObject*) {}
void TfrmMain::WebSocketsSessionConnected(QObject*, std::uint16_t) {}
void TfrmMain::HandshakeDataAvailable(QObject*, std::uint16_t) {}
void TfrmMain::WebSocketsSessionClosed(QObject*, std::uint16_t) {}
void TfrmMain::WebSocketsError(QObject*) {}
void TfrmMain::WebSocketsException(QObject*, const std::exception&) {}
