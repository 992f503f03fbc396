#include "unit1.h"

void TfrmMain::WhaleStep(std::int32_t, const QString&) {}
void TfrmMain::UpdatePurchasingPower() {}
