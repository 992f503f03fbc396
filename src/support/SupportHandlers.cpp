/*
 * Click handlers for three buttons of TfrmMain, which do nothing.
 */
#include "unit1.h"

void TfrmMain::Button2Click(QObject*) {}
void TfrmMain::Button7Click(QObject*) {}
void TfrmMain::Button8Click(QObject*) {}
