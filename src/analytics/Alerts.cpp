#include "unit1.h"

void TfrmMain::playLevelAlert(const QString&, std::int32_t, bool, QString, bool) {}
void TfrmMain::playTradingViewAlert(const QString&, bool, QString) {}
QString TfrmMain::GetImpactLevel() { return {}; }
void TfrmMain::ShowImpactNotification(bool) {}
