// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the stream: the forwarders its buttons, timers and
// tests address, the options and controls the stream reads through
// StreamView, and the display tick that shows what the messages left.

#include "BitmexAdapter.h"
#include "NumberFormat.h"
#include "StreamConnection.h"
#include "TradePipeline.h"
#include "unit1.h"

#include <QPushButton>
#include <algorithm>

void TfrmMain::btnConnectClick(QObject* Sender) {
    if (bitmexFollowed())
        Monitor_->stream().btnConnectClick(Sender);
    else if (!ReplayStandsIn())
        setConnectEnabled(Sender, false);
    StartFeeds();
}

void TfrmMain::BitmexReconnectTimer(QObject* Sender) {
    Monitor_->stream().BitmexReconnectTimer(Sender);
}

void TfrmMain::WebSocketsSessionConnected(QObject*, std::uint16_t ErrCode) {
    Monitor_->stream().WebSocketsSessionConnected(ErrCode);
}

void TfrmMain::WebSocketsSessionClosed(QObject*, std::uint16_t ErrCode) {
    Monitor_->stream().WebSocketsSessionClosed(ErrCode);
}

void TfrmMain::WebSocketsError(QObject*) {
    Monitor_->stream().WebSocketsError();
}

void TfrmMain::WebSocketsException(QObject*, const std::exception& SocExcept) {
    Monitor_->stream().WebSocketsException(SocExcept);
}

bool TfrmMain::PrepareJson(QByteArray& Text) {
    return Monitor_->stream().PrepareJson(Text);
}

tw::StreamSession* TfrmMain::streamSession() const {
    return &Monitor_->stream().session();
}

QString TfrmMain::contractSymbol() const {
    if (!Monitor_->pipeline().severalMarkets())
        return txtCOuples->currentText();
    // Several BitMEX markets share one subscription: "XBTUSD,trade:ETHUSD".
    QStringList symbols;
    for (const tw::FollowedMarket& market : Monitor_->pipeline().markets())
        if (market.venue == tw::venues::BitmexAdapter::Id)
            symbols << QString::fromStdString(market.symbol);
    return symbols.join(u",trade:");
}

bool TfrmMain::showPriceInCaption() const {
    return chkShowPriceTaskbar->isChecked();
}

bool TfrmMain::displayMarketPrice() const {
    // The control's name says the opposite of its caption: a checked box means the price is shown.
    return chkDontDisplayMarketPrice->isChecked();
}

bool TfrmMain::autoCopyOn() const {
    // Index 0 is "Off"; 1 (ask) and 2 (bid) both count as on.
    return chkAutoCopy->itemIndex() != 0;
}

void TfrmMain::setContractReadOnly(bool readOnly) {
    // With several markets the box chooses what is shown, connected or not.
    txtCOuples->setReadOnly(readOnly && !Monitor_->pipeline().severalMarkets());
}

void TfrmMain::setConnectEnabled(QObject* control, bool enabled) {
    if (auto* widget = control ? qobject_cast<QWidget*>(control) : btnConnect)
        widget->setEnabled(enabled && !ReplayStandsIn());
}

void TfrmMain::showCaptionPrice(std::string_view priceText) {
    CaptionLength_ = std::min(priceText.size(), Caption_.size());
    std::copy_n(priceText.data(), CaptionLength_, Caption_.data());
    CaptionPending_ = true;
    TitlePace_.request();
}

void TfrmMain::showMarketPrice(std::int64_t price) {
    MarketPrice_ = price;
    MarketPricePending_ = true;
    scheduleDisplay();
}

void TfrmMain::scheduleDisplay() {
    // A running timer keeps its deadline, so a steady burst of messages cannot push the tick back.
    if (FlushTimer_.isActive())
        return;
    // A flush 20 ms ago leaves a wait of 30 ms. One 70 ms ago gives -20, raised to 0, and so does
    // the case before the first flush.
    const qint64 since = SinceFlush_.isValid() ? SinceFlush_.elapsed() : DisplayIntervalMs;
    FlushTimer_.start(static_cast<int>(std::max<qint64>(0, DisplayIntervalMs - since)));
}

void TfrmMain::flushDisplay() {
    FlushTimer_.stop();
    SinceFlush_.start();
    bool any = MarketPricePending_;
    if (CaptionPending_ && TitlePace_.due()) {
        TitlePace_.run();
        any = true;
    }
    // An option switched off since then has had the last word.
    if (MarketPricePending_ && chkDontDisplayMarketPrice->isChecked())
        TxtMarketPrice->setCaption(QStringLiteral("Market Price: $") +
                                   tw::formatN(static_cast<double>(MarketPrice_)));
    MarketPricePending_ = false;
    const bool chart = renderChart();
    if (renderAnalytics() || any || chart)
        emit displayRendered();
}

void TfrmMain::showPriceTitle() {
    // An option switched off since then has had the last word.
    if (CaptionPending_ && chkShowPriceTaskbar->isChecked())
        setWindowTitle(QString::fromUtf8(Caption_.data(), static_cast<qsizetype>(CaptionLength_)) +
                       titleSuffix());
    CaptionPending_ = false;
}
