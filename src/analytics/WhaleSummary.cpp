#include "unit1.h"

void TfrmMain::PurchaseCounterTimer(QObject*) {}
