// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one record every venue's trades become: what one aggressive (taker)
// order took in one market, valued in USD. Everything after the feeds (the
// whale analysis, the window, history, recording, forwarding, the chart)
// reads these and never a venue's own message.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// A wallet address as the venue writes it ("0x" and 40 hex digits), kept
// inline so that orders copy without allocating; empty when none.
class WalletAddress {
public:
    static constexpr std::size_t Length = 42;

    WalletAddress() = default;
    // Empty unless `text` has exactly Length characters.
    explicit WalletAddress(std::string_view text) {
        if (text.size() != Length)
            return;
        text.copy(chars_.data(), Length);
        size_ = Length;
    }
    std::string_view text() const { return {chars_.data(), size_}; }
    bool empty() const { return size_ == 0; }
    bool operator==(const WalletAddress&) const = default;

private:
    std::array<char, Length> chars_{};
    std::uint8_t size_ = 0;
};

enum class TakerSide : std::uint8_t { Buy, Sell };

struct TakerOrder {
    std::string venue;  // the venue's id, as the venue list names it
    std::string symbol; // the market as the venue spells it: "XBTUSD", "BTCUSDT", "BTC-USD"
    TakerSide side = TakerSide::Buy;
    double usd = 0;          // notional in USD; USDT and USDC count as USD
    double price = 0;        // the price of the order's last fill
    std::int64_t timeMs = 0; // the venue's trade time in Unix ms; 0 when it gives none
    std::uint32_t fills = 1; // trades folded into this order
    std::int64_t size = 0;   // the venue's own size units summed (BitMEX: contracts)
    // The taker's wallet (Hyperliquid); empty for a venue whose trades name nobody.
    WalletAddress taker;
};

} // namespace tw
