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

void TfrmMain::StartHistoryAndReplay() {
    History_ = std::make_unique<tw::EventHistory>(
        *EventModel_, [this](const QString& sentence) { AddEventRowNow({sentence}); });
    if (!Config_.historyPath.isEmpty())
        if (const auto failure = History_->open(Config_.historyPath))
            AddEventRowNow({*failure});
    if (History_->isOpen())
        Chart_->attachStore(&History_->chart(), QDateTime::currentMSecsSinceEpoch());
    FillTapeFromHistory();

    ExportFileDialog = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export to CSV"),
                                            QDir::home().filePath(QStringLiteral("tidewatch.csv")),
                                            QStringLiteral("CSV files (*.csv)"));
    };
    auto* exportAction = new QAction(QStringLiteral("Export to CSV…"), LstMarketSentiment);
    exportAction->setObjectName(QStringLiteral("actExportHistory"));
    exportAction->setEnabled(History_->isOpen());
    connect(exportAction, &QAction::triggered, this, [this] { ExportHistoryClick(nullptr); });
    LstMarketSentiment->addAction(exportAction);
    LstMarketSentiment->setContextMenuPolicy(Qt::ActionsContextMenu);

    Feed_ = std::make_unique<tw::ReplayFeed>(
        [this](const QString& sentence) { AddEventRowNow({sentence}); });
    if (!Config_.recordFile.empty()) {
        Feed_->startRecording(Config_.recordFile);
        Stream_->session().setMessageTap(
            [this](std::string_view message) { Feed_->record(message); });
        for (const auto& feed : Feeds_)
            RecordFeed(*feed);
    }
    if (!Config_.replayFile.empty()) {
        Feed_->startReplay(Config_.replayFile, Config_.replaySpeed,
                           [this](const QByteArray& venue, const QByteArray& message) {
                               ReplayMessage(venue, message);
                           });
        ShowReplayMode();
    }
}

void TfrmMain::RecordFeed(tw::VenueFeed& feed) {
    if (!Feed_ || !Feed_->recording())
        return;
    feed.setMessageTap([this, venue = feed.adapter().id()](std::string_view message) {
        Feed_->record(venue, message);
    });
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
    const int padding = 2 * txtReplay->frameWidth() + metrics.horizontalAdvance(u'x');
    txtReplay->setFixedWidth(
        std::min(MaxReplayPaneWidth, metrics.horizontalAdvance(status) + padding));
    txtReplay->show();
    SetMainCaption();
}

void TfrmMain::ReplayMessage(const QByteArray& venue, const QByteArray& message) {
    tw::deliverReplayed(venue, message, *Stream_, *this, Feeds_);
}

bool TfrmMain::ReplayStandsIn() const {
    return Feed_ && Feed_->replayMode();
}

void TfrmMain::ExportHistoryClick(QObject*) {
    const QString path = ExportFileDialog ? ExportFileDialog() : QString();
    if (path.isEmpty())
        return;
    const tw::history::ExportResult result = History_->exportTo(path);
    if (!result.ok)
        ErrorBox(QStringLiteral("Cannot export the history: ") + result.error);
}
