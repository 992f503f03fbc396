// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the whale tape: the radar it feeds from the trade
// and liquidation paths, the pane beside the chart, the "Tape" button and
// its key, the fill from the history at start and the [tape] settings.

#include "ChartHistory.h"
#include "ChartPane.h"
#include "EventHistory.h"
#include "IniFile.h"
#include "Radar.h"
#include "RadarSettings.h"
#include "SettingsFile.h"
#include "TapePane.h"
#include "unit1.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <algorithm>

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
    Radar_->setTiers(tw::readTiers(Settings_->ini(), Config_.notes));

    TapePane1 = new tw::TapePane(*Radar_, TabSheet1);
    TapePane1->hide();
    TapePane1->exportFailed = [this](const QString& error) { ErrorBox(error); };
    // The row takes the chart's place in the page's splitter, above the event
    // list, so the split the user drags covers the chart and the tape alike.
    const int at = std::max(PageSplitter->indexOf(ChartPane1), 0);
    auto* row = new QWidget(TabSheet1);
    row->setObjectName(QStringLiteral("RadarRow"));
    auto* beside = new QHBoxLayout(row);
    beside->setContentsMargins(0, 0, 0, 0);
    beside->addWidget(ChartPane1, 3);
    beside->addWidget(TapePane1, 2);
    PageSplitter->insertWidget(at, row);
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
    tw::EventHistory& history = Monitor_->history();
    if (!history.isOpen())
        return;
    TapePane1->storePath = Config_.historyPath;
    Radar_->tape().fillFrom(history.chart(), QDateTime::currentMSecsSinceEpoch() -
                                                 tw::history::ChartHistory::KeptMs);
}

void TfrmMain::LoadTapeSettings() {
    const tw::IniFile& ini = Settings_->ini();
    tw::radar::TapeFilter filter;
    filter.asset = ini.readString(TapeSection, "asset", "");
    filter.venue = ini.readString(TapeSection, "venue", "");
    const std::string side = ini.readString(TapeSection, "side", "");
    if (side == "buy" || side == "sell")
        filter.side = side == "buy" ? tw::TakerSide::Buy : tw::TakerSide::Sell;
    filter.minimumUsd =
        static_cast<double>(std::max<std::int64_t>(0, ini.readInteger(TapeSection, "minimum", 0)));
    filter.liquidations = ini.readBool(TapeSection, "liquidations", true);
    TapePane1->setFilter(filter);
    TapePane1->setVisible(ini.readBool(TapeSection, "shown", false));
}

void TfrmMain::SaveTapeSettings() {
    const tw::radar::TapeFilter filter = TapePane1->filter();
    ReportSettingsWrite(Settings_->write([&](tw::IniFile& ini) {
        ini.setValue(TapeSection, "shown", tapeShown() ? "1" : "0");
        ini.setValue(TapeSection, "asset", filter.asset);
        ini.setValue(TapeSection, "venue", filter.venue);
        ini.setValue(TapeSection, "side", sideText(filter.side));
        ini.setValue(TapeSection, "minimum",
                     std::to_string(static_cast<std::int64_t>(filter.minimumUsd)));
    }));
}
