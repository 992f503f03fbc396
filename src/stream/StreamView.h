// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string_view>

class QObject;

namespace tw {

// What the stream's handlers need from the layer above (the main window):
// the user's options, read at the moment a step needs them, and the places
// where the connection and the trades show.
class StreamView {
public:
    virtual ~StreamView() = default;

    // ---- Options ----
    virtual QString contractSymbol() const = 0;
    virtual bool showPriceInCaption() const = 0; // "Show price in taskbar"
    virtual bool displayMarketPrice() const = 0; // "Display marketprice"
    virtual bool autoCopyOn() const = 0;         // an AutoCopy item other than "Off"
    // A replay stands in for the exchange: nothing connects, neither Connect nor the tick.
    virtual bool ReplayStandsIn() const = 0;

    // ---- The connection's controls ----
    virtual void setContractReadOnly(bool readOnly) = 0;
    // control: the one that asked for the connection; nullptr means "Connect".
    virtual void setConnectEnabled(QObject* control, bool enabled) = 0;
    virtual void AddEventRow(const QString& caption, const QStringList& subItems) = 0;

    // ---- One trade message ----
    virtual void showCaptionPrice(std::string_view priceText) = 0;
    virtual void showMarketPrice(std::int64_t price) = 0;
    virtual void FirstTradeGaugeStep(const QString& side) = 0;
    virtual void AutoCopyPrice(const QString& Side, const QString& Price) = 0;

protected:
    StreamView() = default;
    StreamView(const StreamView&) = default;
    StreamView& operator=(const StreamView&) = default;
};

} // namespace tw
