#include "unit1.h"

void TfrmMain::InitRiskyFunctions() {}
void TfrmMain::WMHotKey(int) {}
void TfrmMain::FormCloseQuery(QObject*, bool&) {}
void TfrmMain::chkLimitClick(QObject*) {}
void TfrmMain::AutoCopyPrice(const QString&, const QString&) {}
void TfrmMain::TxtMarketPriceClick(QObject*) {}
