// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// BitMEX realtime trades: the subscription is the request target
// (/realtime?subscribe=trade:XBTUSD), nothing is sent after the upgrade, and
// one "trade" message is one taker order: its "size" values summed (32-bit,
// wrapping), its side the first trade's.

#include "JsonReader.h"
#include "VenueAdapter.h"

#include <string>
#include <vector>

namespace tw::venues {

// What the stream's trade reader does beside the reading, at the points
// where the reading allows it: before each trade's size is read, and once
// the first trade's side has been read.
class BitmexTradeWalk {
public:
    virtual ~BitmexTradeWalk() = default;
    virtual void beforeSize(const json::Value& trade, json::TextBuffer& buffer) = 0;
    virtual void firstSide(const json::Value& trade, std::string_view side,
                           json::TextBuffer& buffer) = 0;

protected:
    BitmexTradeWalk() = default;
    BitmexTradeWalk(const BitmexTradeWalk&) = default;
    BitmexTradeWalk& operator=(const BitmexTradeWalk&) = default;
};

class BitmexAdapter final : public VenueAdapter {
public:
    static constexpr std::string_view Id = "bitmex";
    // XBTUSD counts contracts of one USD.
    static constexpr std::string_view UsdContract = "XBTUSD";

    std::string_view id() const override { return Id; }
    std::string_view name() const override { return "BitMEX"; }
    std::string defaultSymbol() const override { return std::string(UsdContract); }
    Endpoint defaultEndpoint() const override { return {"ws.bitmex.com", 443, "/realtime"}; }
    // The whole stream URL: "wss://" host path "?subscribe=trade:XBTUSD".
    std::string upgradeTarget(const Endpoint& endpoint,
                              std::span<const std::string> symbols) const override;
    std::vector<std::string> subscribeMessages(std::span<const std::string>) const override {
        return {};
    }
    KeepAlive keepAlive() const override { return {}; }
    // One trade message is one order, and the stream's reader reads it.
    int groupWindowMs() const override { return 0; }
    // XBTUSD's long-standing rule.
    std::int64_t defaultThresholdUsd() const override { return 100'000; }
    // Dated futures end in a month code and a year ("XBTH25", "ETHZ24").
    std::string baseAsset(std::string_view symbol) const override;
    MessageKind parse(std::string_view message, std::vector<TakerFill>& out) override;

    // The trade reader's walk over one parsed message. Throws json::Error
    // where the message cannot be read (a trade without "size", a first
    // trade without "side", "data" not an array); what `walk` did before
    // stays done. A message without "data" or of another table is Unknown.
    static MessageKind read(const json::Value& message, json::TextBuffer& buffer,
                            BitmexTradeWalk* walk, std::vector<TakerFill>& out);

private:
    json::Document json_;
};

} // namespace tw::venues
