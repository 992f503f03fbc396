// SPDX-License-Identifier: GPL-3.0-or-later
#include "SupportValues.h"
#include "Unit2.h"
#include "unit1.h"

#include <QPointer>
#include <QScopeGuard>
#include <memory>

void TfrmMain::Button2Click(QObject*) {
    // A fresh dialog for each showing; nothing of an earlier one survives.
    QPointer<TfrmSupport> dialog = new TfrmSupport(this, Platform_);
    hide();
    // Also when showing fails: the main window comes back and the dialog goes.
    const auto restore = qScopeGuard([this, &dialog] {
        show();
        delete dialog.data();
    });
    dialog->exec();
}

void TfrmMain::Button7Click(QObject*) {
    Platform_.openUrl(tw::referralUrl(QString::fromUtf16(tw::BybitSignUpPage),
                                      tw::builtInSupportValues().bybitRef));
}

void TfrmMain::Button8Click(QObject*) {
    Platform_.openUrl(tw::referralUrl(QString::fromUtf16(tw::BinanceSignUpPage),
                                      tw::builtInSupportValues().binanceRef));
}
