// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartFeed.h"
#include "EventHistory.h"
#include "EventListModel.h"
#include "EventListView.h"
#include "ReplayFeed.h"
#include "StreamConnection.h"
#include "VenueFeed.h"
#include "VenueFeeds.h"
#include "unit1.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <algorithm>

namespace {

// A long path is shortened in the middle; its tooltip holds all of it.
constexpr int MaxReplayPaneWidth = 300;

} // namespace

// The history starts first: the tape is filled from it, and isOpen() below decides whether the
// export can be used. Recording and replay start last, once the tape and the menu are ready.
void TfrmMain::StartHistoryAndReplay() {
    Monitor_->startHistory();
    FillTapeFromHistory();

    // Kept as a replaceable function; ExportHistoryClick calls it and takes an empty path as a
    // cancelled dialog.
    ExportFileDialog = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export to CSV"),
                                            QDir::home().filePath(QStringLiteral("tidewatch.csv")),
                                            QStringLiteral("CSV files (*.csv)"));
    };
    auto* exportAction = new QAction(QStringLiteral("Export to CSV…"), LstMarketSentiment);
    exportAction->setObjectName(QStringLiteral("actExportHistory"));
    exportAction->setEnabled(Monitor_->history().isOpen());
    connect(exportAction, &QAction::triggered, this, [this] { ExportHistoryClick(nullptr); });
    LstMarketSentiment->addAction(exportAction);
    // With this policy Qt builds the context menu from the widget's own actions, so no menu code
    // is needed.
    LstMarketSentiment->setContextMenuPolicy(Qt::ActionsContextMenu);

    Monitor_->startRecordingAndReplay();
    if (!Config_.replayFile.empty())
        ShowReplayMode();
}

void TfrmMain::ShowReplayMode() {
    // Nothing would connect: the button says so instead of doing nothing.
    btnConnect->setEnabled(false);
    const QString status = QStringLiteral("Replay: ") +
                           QDir::toNativeSeparators(QFile::decodeName(Config_.replayFile.c_str()));
    txtReplay->setCaption(status);
    txtReplay->setToolTip(status);
    // Room for the frame and the half 'x' a framed label indents by, each side.
    const QFontMetrics metrics = txtReplay->fontMetrics();
    // With a frame of 1 and an 'x' 7 pixels wide this is 2 * 1 + 7 = 9. A 200 pixel text then gets
    // a pane of 209, a 400 pixel one the maximum of 300.
    const int padding = 2 * txtReplay->frameWidth() + metrics.horizontalAdvance(u'x');
    txtReplay->setFixedWidth(
        std::min(MaxReplayPaneWidth, metrics.horizontalAdvance(status) + padding));
    txtReplay->show();
    SetMainCaption();
}

// False as long as there is no monitor, so it can be asked before one is built.
bool TfrmMain::ReplayStandsIn() const {
    return Monitor_ && Monitor_->replayStandsIn();
}

void TfrmMain::ExportHistoryClick(QObject*) {
    const QString path = ExportFileDialog ? ExportFileDialog() : QString();
    if (path.isEmpty())
        return;
    // Success is silent; only a failed export shows a box, with the reason the history gave.
    const tw::history::ExportResult result = Monitor_->history().exportTo(path);
    if (!result.ok)
        ErrorBox(QStringLiteral("Cannot export the history: ") + result.error);
}
