// The window's side of the whale tape: the radar it feeds from the trade
// and liquidation paths, the pane beside the chart, the "Tape" button and
// its key, the fill from the history at start and the [tape] settings.

#include "ChartHistory.h"
#include "ChartPane.h"
#include "EventHistory.h"
#include "IniFile.h"
#include "Radar.h"
#include "RadarSettings.h"
#include "TapePane.h"
#include "unit1.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr std::string_view TapeSection = "tape";

// The row holding the chart and the tape shows while either of them does,
// so with both hidden the page is laid out as without the row.
class RowFollowsPanes final : public QObject {
public:
    RowFollowsPanes(QWidget* row, QWidget* first, QWidget* second)
        : QObject(row), row_(row), first_(first), second_(second) {
        first->installEventFilter(this);
        second->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            row_->setVisible(!first_->isHidden() || !second_->isHidden());
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* row_;
    QWidget* first_;
    QWidget* second_;
};

std::string sideText(const std::optional<tw::TakerSide>& side) {
    return !side ? "" : *side == tw::TakerSide::Buy ? "buy" : "sell";
}

} // namespace

void TfrmMain::BuildTape() {
    Radar_ = std::make_unique<tw::radar::Radar>();
    const tw::IniFileRead read = tw::readIniFile(Config_.settingsPath);
    Radar_->setTiers(tw::readTiers(read.ini, Config_.notes));

    TapePane1 = new tw::TapePane(*Radar_, TabSheet1);
    TapePane1->hide();
    TapePane1->exportFailed = [this](const QString& error) { ErrorBox(error); };
    auto* page = static_cast<QVBoxLayout*>(TabSheet1->layout());
    const int at = page->indexOf(ChartPane1);
    auto* row = new QWidget(TabSheet1);
    row->setObjectName(QStringLiteral("RadarRow"));
    auto* beside = new QHBoxLayout(row);
    beside->setContentsMargins(0, 0, 0, 0);
    page->removeWidget(ChartPane1);
    beside->addWidget(ChartPane1, 3);
    beside->addWidget(TapePane1, 2);
    page->insertWidget(at, row, 1);
    row->setVisible(!ChartPane1->isHidden());
    new RowFollowsPanes(row, ChartPane1, TapePane1);

    cmdTape = new QPushButton(QStringLiteral("Tape"), Statusbar);
    cmdTape->setObjectName(QStringLiteral("cmdTape"));
    cmdTape->setFixedWidth(60);
    QHBoxLayout* buttons = Statusbar->row();
    buttons->insertWidget(buttons->indexOf(cmdChart) + 1, cmdTape);
    connect(cmdTape, &QPushButton::clicked, this, [this] { cmdTapeClick(cmdTape); });
    connect(TapePane1, &tw::TapePane::filterChanged, this, [this] { SaveTapeSettings(); });
}

bool TfrmMain::tapeShown() const {
    return TapePane1 && !TapePane1->isHidden();
}

void TfrmMain::cmdTapeClick(QObject*) {
    TapePane1->setVisible(!tapeShown());
    SaveTapeSettings();
}

void TfrmMain::FillTapeFromHistory() {
    if (!History_ || !History_->isOpen())
        return;
    TapePane1->storePath = Config_.historyPath;
    Radar_->tape().fillFrom(History_->chart(), QDateTime::currentMSecsSinceEpoch() -
                                                   tw::history::ChartHistory::KeptMs);
}

void TfrmMain::LoadTapeSettings() {
    const tw::IniFileRead read = tw::readIniFile(Config_.settingsPath);
    tw::radar::TapeFilter filter;
    filter.asset = read.ini.readString(TapeSection, "asset", "");
    filter.venue = read.ini.readString(TapeSection, "venue", "");
    const std::string side = read.ini.readString(TapeSection, "side", "");
    if (side == "buy" || side == "sell")
        filter.side = side == "buy" ? tw::TakerSide::Buy : tw::TakerSide::Sell;
    filter.minimumUsd = static_cast<double>(
        std::max<std::int64_t>(0, read.ini.readInteger(TapeSection, "minimum", 0)));
    filter.liquidations = read.ini.readBool(TapeSection, "liquidations", true);
    TapePane1->setFilter(filter);
    TapePane1->setVisible(read.ini.readBool(TapeSection, "shown", false));
}

void TfrmMain::SaveTapeSettings() {
    const std::filesystem::path& path = Config_.settingsPath;
    tw::IniFileRead read = tw::readIniFile(path);
    if (read.refused())
        return; // what cannot be read is not written over
    const tw::radar::TapeFilter filter = TapePane1->filter();
    read.ini.setValue(TapeSection, "shown", tapeShown() ? "1" : "0");
    read.ini.setValue(TapeSection, "asset", filter.asset);
    read.ini.setValue(TapeSection, "venue", filter.venue);
    read.ini.setValue(TapeSection, "side", sideText(filter.side));
    read.ini.setValue(TapeSection, "minimum",
                      std::to_string(static_cast<std::int64_t>(filter.minimumUsd)));
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (!tw::saveIniFile(read.ini, path))
        AddEventRowNow(
            {QStringLiteral("Settings error"), QString(), QString(),
             QStringLiteral("Unable to write to ") + QString::fromStdString(path.string())});
}
