#include "datamod.h"

#include <QTcpServer>

TDataFunctions::TDataFunctions(tw::Platform& platform, tw::ListenerConfig config, QObject* parent)
    : QObject(parent), Platform_(platform), Config_(std::move(config)) {
    DataModuleCreate(this);
}

TDataFunctions::~TDataFunctions() { DataModuleDestroy(this); }

// Until the listener lands, report truthfully that nothing listens.
void TDataFunctions::DataModuleCreate(QObject*) { SocketServerDown = true; }

void TDataFunctions::DataModuleDestroy(QObject*) {}
