#include "CellStyle.h"
#include "unit1.h"

void TfrmMain::LstMarketSentimentCustomDrawSubItem(QObject*, int, int, tw::CellStyle&, bool&) {}
