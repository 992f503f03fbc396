// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstStartNotice.h"

#include "FirstStartNoticeText.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "TradePipeline.h"
#include "TradingKeys.h"
#include "datamod.h"
#include "unit1.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {

FirstStartNotice::FirstStartNotice(QWidget* parent)
    : QFrame(parent), text_(new QLabel(this)),
      dismiss_(new QPushButton(QStringLiteral("Dismiss"), this)) {
    setObjectName(QStringLiteral("FirstStartNotice"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    setAccessibleName(QStringLiteral("First start notice"));
    text_->setObjectName(QStringLiteral("txtNotice"));
    text_->setWordWrap(true);
    // Plain text stops Qt from guessing at markup, so paths and the command appear exactly as
    // written.
    text_->setTextFormat(Qt::PlainText);
    // The command and the file names can be copied.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    dismiss_->setObjectName(QStringLiteral("btnDismissNotice"));
    dismiss_->setAccessibleDescription(QStringLiteral("Hides this notice for good"));
    dismiss_->setToolTip(QStringLiteral("Hides this notice; it does not come back"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(text_, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(dismiss_);
    // The stretch takes the spare height below the button, which keeps it at the top when the text
    // wraps over many lines.
    side->addStretch(1);
    row->addLayout(side);
    connect(dismiss_, &QPushButton::clicked, this, &FirstStartNotice::dismissed);
}

void FirstStartNotice::setLines(const QStringList& lines) {
    text_->setText(lines.join(u'\n'));
    // The description is a copy of the text, so it has to be set again with each new set of lines
    // or screen readers would hear the old ones.
    setAccessibleDescription(text_->text());
}

QString FirstStartNotice::text() const {
    return text_->text();
}

} // namespace tw

void TfrmMain::ShowFirstStartNotice() {
    if (!Config_.firstStartNotice || !tw::noticeWanted(Window_, RiskyFunctions))
        return;
    tw::NoticeFacts facts;
    for (const tw::FollowedMarket& market : Monitor_->pipeline().markets())
        facts.markets << market.name;
    facts.notificationsOn = chkNotifications->isChecked();
    facts.soundProblem = Platform_.soundOutputProblem();
    // Without a DataFunctions_ object the listener counts as down.
    facts.listenerUp = DataFunctions_ && !DataFunctions_->SocketServerDown;
    facts.listenerPort = Config_.listener.port;
    const QString program = QCoreApplication::applicationFilePath();
    // canonicalFilePath resolves symbolic links, and setcap accepts a regular file but not a link.
    // The result is empty when the path cannot be resolved, and then the unresolved path is shown.
    const QString real = QFileInfo(program).canonicalFilePath();
    facts.program = real.isEmpty() ? program : real;
    facts.settingsFile = QString::fromStdString(Config_.settingsPath.string());
    if (RiskyFunctions)
        facts.tradingKeys = tw::tradingKeysText(TradingKeysMarkerPath(), chkLimit->itemIndex());
    // The notice is built the first time it is wanted and reused afterwards, so the click is
    // connected once and one dismissal runs the handler once.
    if (!Notice) {
        Notice = new tw::FirstStartNotice(TabSheet1);
        // The cast is unchecked: TabSheet1 must keep a QVBoxLayout as its layout, and
        // insertWidget's index 1 counts on the top bar being its first item.
        auto* page = static_cast<QVBoxLayout*>(TabSheet1->layout());
        page->insertWidget(1, Notice); // below the top bar, above the power panel
        connect(Notice, &tw::FirstStartNotice::dismissed, this,
                [this] { btnDismissNoticeClick(Notice); });
    }
    Notice->setLines(tw::firstStartNotice(facts));
    Notice->show();
}

void TfrmMain::btnDismissNoticeClick(QObject*) {
    if (!Notice)
        return;
    // Hidden and not deleted, because this call arrives from a signal the notice itself is still
    // emitting.
    Notice->hide();
    Window_.noticeDismissed = true;
    // This flag only ever goes from false to true here: once the notice was dismissed with
    // RiskyFunctions on, a later dismissal with it off keeps the flag set.
    Window_.noticeTradingKeysSeen = Window_.noticeTradingKeysSeen || RiskyFunctions;
    // Written at once, like a snooze; a file that cannot be read is left alone.
    ReportSettingsWrite(Settings_->write([this](tw::IniFile& ini) {
        tw::writeNoticeDismissed(ini, Window_.noticeTradingKeysSeen);
    }));
}

QString TfrmMain::TradingKeysMarkerPath() const {
    // A relative marker name is resolved against the current working directory, so the path shown
    // depends on where the program was started.
    return QFileInfo(QString::fromLatin1(tw::TradingKeysMarker)).absoluteFilePath();
}
