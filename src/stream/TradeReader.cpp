#include "unit1.h"

void TfrmMain::WebSocketsDataAvailable(QObject*, std::uint16_t) {}
bool TfrmMain::PrepareJson(QByteArray&) { return false; }
