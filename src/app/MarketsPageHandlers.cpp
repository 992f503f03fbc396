// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the Markets page: filled from the settings in use,
// the live state of each venue, and Save writing [markets] and putting it in
// use, and writing [liquidations] for the next start.

#include "AppConfigFile.h"
#include "BitmexAdapter.h"
#include "IniFile.h"
#include "MarketsPage.h"
#include "SettingsFile.h"
#include "TradePipeline.h"
#include "VenueFeed.h"
#include "unit1.h"

#include <QDateTime>
#include <QPushButton>
#include <QStackedWidget>

void TfrmMain::BuildMarketsPage() {
    TabMarkets = new tw::MarketsPage;
    SavedLiquidations_ = Config_.liquidations;
    MainPageControl->addWidget(TabMarkets);
    btnMarkets = new QPushButton(QStringLiteral("Markets…"));
    btnMarkets->setObjectName(QStringLiteral("btnMarkets"));
    btnMarkets->setFixedHeight(30);
    connect(btnMarkets, &QPushButton::clicked, this, [this] { btnMarketsClick(btnMarkets); });
    connect(TabMarkets->saveButton(), &QPushButton::clicked, this,
            [this] { btnMarketsSaveClick(TabMarkets->saveButton()); });
    connect(TabMarkets->backButton(), &QPushButton::clicked, this, [this] {
        MainPageControl->setCurrentWidget(TabSheet4);
        // The page's states need no refresh now; the indicators only with several markets.
        if (!Monitor_->pipeline().severalMarkets())
            FeedTick_.stop();
    });
}

void TfrmMain::btnMarketsClick(QObject*) {
    TabMarkets->setRows(tw::marketRows(Config_.markets, SavedLiquidations_));
    MainPageControl->setCurrentWidget(TabMarkets);
    ShowMarketStates();
    if (!FeedTick_.isActive())
        FeedTick_.start();
}

void TfrmMain::ShowMarketStates() {
    if (!TabMarkets || MainPageControl->currentWidget() != TabMarkets)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (bitmexFollowed())
        TabMarkets->setState(QString::fromLatin1(tw::venues::BitmexAdapter::Id), bitmexStateText());
    for (const auto& feed : Monitor_->feeds()) {
        const std::string_view id = feed->adapter().id();
        TabMarkets->setState(QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())),
                             tw::feedStateText(feed->status(), now));
    }
}

void TfrmMain::btnMarketsSaveClick(QObject*) {
    // Nothing is written while an amount does not read.
    if (!TabMarkets->unreadAmounts().isEmpty()) {
        TabMarkets->refuseSave();
        return;
    }
    std::vector<tw::MarketConfig> on;
    std::vector<tw::MarketConfig> off;
    std::vector<tw::MarketConfig> liquidationsOn;
    std::vector<tw::MarketConfig> liquidationsOff;
    for (const tw::MarketRow& row : TabMarkets->rows()) {
        (row.on ? on : off).push_back({row.venue, row.symbol, row.thresholdUsd});
        (row.on && row.liquidationUsd > 0 ? liquidationsOn : liquidationsOff)
            .push_back({row.venue, row.symbol, row.liquidationUsd});
    }
    std::vector<tw::MarketConfig> saved;
    QStringList notes;
    if (const auto failure = Settings_->write([&](tw::IniFile& ini) {
            tw::writeMarkets(ini, on, off, Config_.markets);
            tw::writeLiquidations(ini, liquidationsOn, liquidationsOff, SavedLiquidations_);
            // What the next start will follow is what runs from now on.
            saved = tw::readMarkets(ini, notes);
            SavedLiquidations_ = tw::readLiquidations(ini, saved, notes);
        })) {
        ReportSettingsWrite(failure);
        return;
    }
    Config_.markets = saved;
    MainPageControl->setCurrentWidget(TabSheet4);
    ApplyMarkets(saved);
}
