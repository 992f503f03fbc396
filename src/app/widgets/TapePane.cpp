// SPDX-License-Identifier: GPL-3.0-or-later
#include "TapePane.h"

#include "FlowCounters.h"
#include "HistoryExport.h"
#include "Radar.h"
#include "RegularFile.h"
#include "TapeCsv.h"
#include "TapeTableModel.h"
#include "UsdAmount.h"
#include "UsdText.h"
#include "VenueList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace tw {

namespace {

// Shows the radar's tape through a filter, with a line of flow totals above it. A user's edit runs
// filterEdited, which builds a new filter from the controls, hands it to the tape and emits
// filterChanged. setFilter goes the other way, from a filter to the controls, and emits nothing.
// Both directions share filling_, which keeps controls set by code from being read as edits. While
// the pane is shown, a timer runs refresh, which brings the model and the flow line up to date;
// hiding the pane stops it.
QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// The sign is taken off before formatting and put in front afterwards, so compactUsd only gets the
// magnitude. Zero is shown with a plus.
QString signedUsd(std::int64_t usd) {
    const QString amount = QString::fromStdString(radar::compactUsd(double(usd < 0 ? -usd : usd)));
    return usd < 0 ? u'-' + amount : u'+' + amount;
}

} // namespace

// The pane keeps a reference to the radar and gives its tape to the model, so the radar must
// outlive both. The timer is only set up here; showEvent starts it.
TapePane::TapePane(radar::Radar& radar, QWidget* parent)
    : QWidget(parent), radar_(radar), asset_(new QComboBox(this)), venue_(new QComboBox(this)),
      side_(new QComboBox(this)), minimum_(new QLineEdit(this)), flow_(new QLabel(this)),
      table_(new QTableView(this)), model_(new TapeTableModel(radar.tape(), this)) {
    setObjectName(QStringLiteral("TapePane1"));
    asset_->setObjectName(QStringLiteral("cboTapeAsset"));
    asset_->setAccessibleName(QStringLiteral("Tape asset"));
    // An item's data, not its label, is what filterEdited copies into the filter. The first item
    // carries an empty string, meaning no particular asset.
    asset_->addItem(QStringLiteral("All assets"), QString());
    venue_->setObjectName(QStringLiteral("cboTapeVenue"));
    venue_->setAccessibleName(QStringLiteral("Tape venue"));
    venue_->addItem(QStringLiteral("All venues"), QString());
    // The label is the venue's name, but the filter works with the id kept as item data.
    for (const venues::VenueEntry& entry : venues::venueList())
        venue_->addItem(text(entry.make()->name()), text(entry.id));
    side_->setObjectName(QStringLiteral("cboTapeSide"));
    side_->setAccessibleName(QStringLiteral("Tape side"));
    // The order matters: setFilter and filterEdited both rely on 0 for both sides, 1 for buys and
    // 2 for sells.
    side_->addItems(
        {QStringLiteral("Both sides"), QStringLiteral("Buys"), QStringLiteral("Sells")});
    minimum_->setObjectName(QStringLiteral("edtTapeMinimum"));
    minimum_->setAccessibleName(QStringLiteral("Tape minimum USD"));
    minimum_->setPlaceholderText(QStringLiteral("Min USD"));
    minimum_->setToolTip(QStringLiteral("Rows from this USD up: 250000, 250,000, 250k or 1.5M"));
    flow_->setObjectName(QStringLiteral("lblTapeFlow"));
    flow_->setWordWrap(true);
    flow_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    table_->setObjectName(QStringLiteral("tblTape"));
    table_->setAccessibleName(QStringLiteral("Whale tape"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Measured over the rows in view and a few more, not all 5,000.
    table_->horizontalHeader()->setResizeContentsPrecision(50);

    auto* copy = new QAction(QStringLiteral("Copy row"), table_);
    copy->setObjectName(QStringLiteral("actTapeCopyRow"));
    copy->setShortcut(QKeySequence::Copy);
    // The copy key acts only while the table itself has the focus, so it still copies selected
    // text in the flow label and the amount field.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { copyRow(table_->currentIndex().row()); });
    auto* exportCsv = new QAction(QStringLiteral("Export tape to CSV…"), table_);
    exportCsv->setObjectName(QStringLiteral("actTapeExport"));
    // exportPath is looked up at each use, so it can be replaced after construction. An unset
    // function or an empty path ends the export quietly.
    connect(exportCsv, &QAction::triggered, this, [this] {
        const QString path = exportPath ? exportPath() : QString();
        if (!path.isEmpty())
            exportTo(path);
    });
    table_->addAction(copy);
    table_->addAction(exportCsv);
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    exportPath = [this] {
        return QFileDialog::getSaveFileName(
            this, QStringLiteral("Export the tape to CSV"),
            QDir::home().filePath(QStringLiteral("tidewatch-tape.csv")),
            QStringLiteral("CSV files (*.csv)"));
    };

    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(asset_);
    filters->addWidget(venue_);
    filters->addWidget(side_);
    filters->addWidget(minimum_, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(filters);
    column->addWidget(flow_);
    column->addWidget(table_, 1);

    // Connected after the first items are in, because adding an item to an empty box changes its
    // current index and would run filterEdited on a half-built pane.
    for (QComboBox* box : {asset_, venue_, side_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { filterEdited(); });
    // Waits for Return or loss of focus, so "25" on the way to "250k" does not filter the tape.
    connect(minimum_, &QLineEdit::editingFinished, this, [this] { filterEdited(); });
    tick_.setInterval(RefreshMs);
    connect(&tick_, &QTimer::timeout, this,
            [this] { refresh(QDateTime::currentMSecsSinceEpoch()); });
}

void TapePane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up at once with what arrived while hidden, rather than showing old rows until the
    // first tick.
    refresh(QDateTime::currentMSecsSinceEpoch());
    tick_.start();
}

void TapePane::hideEvent(QHideEvent* event) {
    tick_.stop();
    QWidget::hideEvent(event);
}

// Adds the assets that the box lacks and then selects the filter's own. Nothing is removed, so
// entries keep their places while the list grows.
void TapePane::fillAssets() {
    filling_ = true;
    for (const std::string& asset : radar_.flow().assets())
        if (asset_->findData(QString::fromStdString(asset)) < 0)
            asset_->addItem(QString::fromStdString(asset), QString::fromStdString(asset));
    // A filter can name an asset that the counters have not seen yet. Without an item for it the
    // box would fall back to "All assets", and the next edit of any control would drop the asset
    // from the filter.
    if (!filter_.asset.empty() && asset_->findData(QString::fromStdString(filter_.asset)) < 0)
        asset_->addItem(QString::fromStdString(filter_.asset),
                        QString::fromStdString(filter_.asset));
    // findData gives -1 when nothing matches; the lower bound of 0 turns that into "All assets".
    asset_->setCurrentIndex(std::max(0, asset_->findData(QString::fromStdString(filter_.asset))));
    filling_ = false;
}

void TapePane::refresh(std::int64_t nowMs) {
    if (asset_->count() - 1 < static_cast<int>(radar_.flow().assets().size()))
        fillAssets();
    // Rows inserted at the top do not make the header measure again: without
    // this the columns keep the widths of their titles alone.
    if (model_->refresh())
        table_->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // With no asset chosen, the flow line describes the first one the counters list, while the
    // tape still shows them all.
    std::string asset = filter_.asset;
    if (asset.empty()) {
        const std::vector<std::string> seen = radar_.flow().assets();
        asset = seen.empty() ? std::string() : seen.front();
    }
    const QString flow =
        asset.empty() ? QStringLiteral("No taker flow yet") : flowText(asset, nowMs);
    // This runs four times a second; an unchanged line leaves the label alone and sends a screen
    // reader no needless news of a changed name.
    if (flow_->text() != flow) {
        flow_->setText(flow);
        flow_->setAccessibleName(flow);
    }
}

QString TapePane::flowText(const std::string& asset, std::int64_t nowMs) const {
    const radar::Flow flow = radar_.flow().flow(asset, nowMs);
    QStringList spans;
    // Spans are kept in seconds and shown in minutes, so 300 becomes "5 min". The index s picks
    // the bought, sold and net figures of the same span.
    for (std::size_t s = 0; s < radar::FlowSpansSeconds.size(); ++s)
        spans << QStringLiteral("%1 min: bought %2, sold %3, net %4")
                     .arg(radar::FlowSpansSeconds[s] / 60)
                     .arg(QString::fromStdString(radar::compactUsd(double(flow.bought[s]))),
                          QString::fromStdString(radar::compactUsd(double(flow.sold[s]))),
                          signedUsd(flow.net(s)));
    return QString::fromStdString(asset) + u' ' + spans.join(QStringLiteral(" · "));
}

void TapePane::setFilter(const radar::TapeFilter& filter) {
    filter_ = filter;
    radar_.tape().setFilter(filter_);
    fillAssets();
    // fillAssets lowers the flag when it returns, so it is raised again for the remaining
    // controls. Otherwise changing the venue would run filterEdited while the side and minimum
    // still show the old filter.
    filling_ = true;
    venue_->setCurrentIndex(std::max(0, venue_->findData(QString::fromStdString(filter_.venue))));
    side_->setCurrentIndex(!filter_.side ? 0 : *filter_.side == TakerSide::Buy ? 1 : 2);
    // No minimum leaves the field empty, so that its placeholder shows instead of a zero.
    minimum_->setText(filter_.minimumUsd > 0 ? QString::fromStdString(radar::exactAmount(
                                                   static_cast<std::int64_t>(filter_.minimumUsd)))
                                             : QString());
    filling_ = false;
    model_->refresh();
}

void TapePane::filterEdited() {
    if (filling_)
        return;
    // Starts from the current filter, so an amount that cannot be read leaves the old minimum in
    // force while changes to the boxes still count.
    radar::TapeFilter next = filter_;
    next.asset = asset_->currentData().toString().toStdString();
    next.venue = venue_->currentData().toString().toStdString();
    next.side = side_->currentIndex() == 1   ? std::optional(TakerSide::Buy)
                : side_->currentIndex() == 2 ? std::optional(TakerSide::Sell)
                                             : std::nullopt;
    const QString typed = minimum_->text().trimmed();
    if (typed.isEmpty()) {
        next.minimumUsd = 0;
        minimum_->setToolTip(
            QStringLiteral("Rows from this USD up: 250000, 250,000, 250k or 1.5M"));
    } else if (const UsdAmountReading read = readUsdAmount(typed.toStdString()); read.usd) {
        // The tooltip then repeats the amount as it was understood, which lets the user check how
        // a short form such as 250k was read.
        next.minimumUsd = double(*read.usd);
        minimum_->setToolTip(QStringLiteral("Rows from $%1 up")
                                 .arg(QString::fromStdString(radar::exactAmount(*read.usd))));
    } else {
        minimum_->setToolTip(QString::fromStdString(read.problem)); // the filter stays
    }
    // Leaving the amount field without a change also ends up here; stopping now saves a new pass
    // over the tape and a needless filterChanged.
    if (next == filter_)
        return;
    filter_ = next;
    radar_.tape().setFilter(filter_);
    model_->refresh();
    emit filterChanged();
}

void TapePane::copyRow(int row) const {
    // With no current cell the row passed in is -1. An empty line leaves the clipboard as it was.
    const QString line = model_->rowText(row);
    if (!line.isEmpty())
        QApplication::clipboard()->setText(line);
}

// Writes the tape as CSV and returns whether that worked. A failure is also described through
// exportFailed when that is set, so callers such as the menu action can ignore the result.
bool TapePane::exportTo(const QString& path) {
    const std::filesystem::path target(QFile::encodeName(path).toStdString());
    // Tested before the FileReplacement is created, so a refused export does not touch the
    // history. With no storePath there is nothing to compare and the test is skipped.
    if (!storePath.isEmpty() && history::isStoreFile(target, storePath)) {
        if (exportFailed)
            exportFailed(QStringLiteral("Cannot export the tape over the history's own file"));
        return false;
    }
    FileReplacement file{target, FileReplacement::Nodes::WriteInto};
    const QByteArray csv = radar::tapeCsv(radar_.tape());
    file.write(std::string_view(csv.constData(), static_cast<std::size_t>(csv.size())));
    const FileWrite done = file.commit();
    if (!done && exportFailed)
        exportFailed(QStringLiteral("Cannot export the tape: ") +
                     QString::fromStdString(done.error));
    return done.ok;
}

} // namespace tw
