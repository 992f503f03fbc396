#include "unit1.h"

std::int32_t TfrmMain::UpdateBullBuy(const QString&) { return BullBuy; }
void TfrmMain::FirstTradeGaugeStep(const QString&) {}
void TfrmMain::chkSentimentIndicatorClick(QObject*) {}
void TfrmMain::btnToggleClick(QObject*) {}
void TfrmMain::chkTaskbarSentimentClick(QObject*) {}
