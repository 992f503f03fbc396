// SPDX-License-Identifier: GPL-3.0-or-later
// Each venue's parser on its recorded frames, alone and with the grouping
// of fills into taker orders: messages per second and heap allocations per
// message once the buffers are warm, and bytes per second of frames read.
// A parser that remembers the trades it read (Hyperliquid) would drop every
// one on the second pass: it reads each pass with a fresh adapter, whose
// making counts in the figures.

#include "OrderGrouper.h"
#include "SampleMessages.h"
#include "VenueList.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <new>

// C++ allocations are counted here (not under AddressSanitizer, which owns them).
namespace {
std::atomic<std::uint64_t> allocations{0};
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

const std::vector<std::string>& recording(const std::string& file) {
    static std::map<std::string, std::vector<std::string>> loaded;
    auto& lines = loaded[file];
    if (lines.empty())
        lines = tw::bench::readLines(TW_TEST_DATA_DIR "/venues/" + file);
    return lines;
}

void run(benchmark::State& state, const char* venue, const std::vector<std::string>& messages,
         bool group, bool fresh = false) {
    auto adapter = tw::venues::makeAdapter(venue);
    // One feed following every market of the recording: one pending order each.
    tw::venues::OrderGrouper grouper;
    std::vector<tw::venues::TakerFill> fills;
    std::vector<tw::TakerOrder> orders;
    const auto pass = [&] {
        if (fresh)
            adapter = tw::venues::makeAdapter(venue);
        for (const std::string& m : messages) {
            fills.clear();
            benchmark::DoNotOptimize(adapter->parse(m, fills));
            if (group)
                for (const auto& fill : fills)
                    grouper.add(fill, orders);
        }
        grouper.flush(orders);
        benchmark::DoNotOptimize(orders.data());
        orders.clear();
    };
    pass(); // warm the buffers
    const std::uint64_t before = allocations.load();
    std::size_t bytes = 0;
    for (const std::string& m : messages)
        bytes += m.size();
    std::size_t read = 0;
    for (auto _ : state) {
        pass();
        read += messages.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(read));
    state.SetBytesProcessed(
        static_cast<std::int64_t>(bytes * (read / std::max<std::size_t>(1, messages.size()))));
    state.counters["msgs_per_s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
    state.counters["allocs_per_msg"] = double(allocations.load() - before) / double(read);
}

void parse(benchmark::State& state, const char* venue, const char* file, bool group,
           bool fresh = false) {
    run(state, venue, recording(file), group, fresh);
}

// Lines first to last (from 1) of a recording.
struct Lines {
    const char* file;
    std::size_t first;
    std::size_t last;
};

// Only the recorded trade frames of the venues whose recordings are mostly
// something else (Kraken Futures: the snapshot sent once per subscription).
void parseLines(benchmark::State& state, const char* venue, const std::vector<Lines>* lines,
                bool group) {
    std::vector<std::string> messages;
    for (const Lines& range : *lines) {
        const auto& all = recording(range.file);
        for (std::size_t i = range.first; i <= range.last && i <= all.size(); ++i)
            messages.push_back(all[i - 1]);
    }
    run(state, venue, messages, group);
}

const std::vector<Lines> DeribitFrames{{"crypto-msg-parser_new_venues_trade_messages.jsonl", 1, 2}};
const std::vector<Lines> KrakenFuturesFrames{
    {"crypto-msg-parser_new_venues_trade_messages.jsonl", 5, 5},
    {"crypto-msg-parser_new_venues_trade_messages.jsonl", 7, 7},
    {"kraken_futures_v1_trade_2021-07.jsonl", 22, 24}};

} // namespace

BENCHMARK_CAPTURE(parse, binance, "binance", "binance_usdm_aggTrade_2021-04.jsonl", false);
BENCHMARK_CAPTURE(parse, bybit, "bybit", "bybit_v5_linear_publicTrade_2026-08.jsonl", false);
BENCHMARK_CAPTURE(parse, okx, "okx", "okx_v5_trades_2022-05.jsonl", false);
BENCHMARK_CAPTURE(parse, coinbase, "coinbase", "coinbase_advtrade_market_trades_2026-08.jsonl",
                  false);
BENCHMARK_CAPTURE(parseLines, deribit, "deribit", &DeribitFrames, false);
BENCHMARK_CAPTURE(parseLines, krakenfutures, "krakenfutures", &KrakenFuturesFrames, false);
BENCHMARK_CAPTURE(parse, binance_grouped, "binance", "binance_usdm_aggTrade_2021-04.jsonl", true);
BENCHMARK_CAPTURE(parse, bybit_grouped, "bybit", "bybit_v5_linear_publicTrade_2026-08.jsonl", true);
BENCHMARK_CAPTURE(parse, okx_grouped, "okx", "okx_v5_trades_2022-05.jsonl", true);
BENCHMARK_CAPTURE(parse, coinbase_grouped, "coinbase",
                  "coinbase_advtrade_market_trades_2026-08.jsonl", true);
BENCHMARK_CAPTURE(parse, hyperliquid, "hyperliquid", "hyperliquid_trades_synthetic.jsonl", false,
                  true);
BENCHMARK_CAPTURE(parse, hyperliquid_grouped, "hyperliquid", "hyperliquid_trades_synthetic.jsonl",
                  true, true);
BENCHMARK_CAPTURE(parse, bitget, "bitget", "bitget_trade_synthetic.jsonl", false);
BENCHMARK_CAPTURE(parse, bitget_grouped, "bitget", "bitget_trade_synthetic.jsonl", true);
BENCHMARK_CAPTURE(parse, bitget_v1_grouped, "bitget", "bitget_v1_mix_trade_2022-04.jsonl", true);
BENCHMARK_CAPTURE(parseLines, deribit_grouped, "deribit", &DeribitFrames, true);
BENCHMARK_CAPTURE(parseLines, krakenfutures_grouped, "krakenfutures", &KrakenFuturesFrames, true);
// The whole recording, ten 100-trade snapshots among its 24 frames.
BENCHMARK_CAPTURE(parse, krakenfutures_with_snapshots, "krakenfutures",
                  "kraken_futures_v1_trade_2021-07.jsonl", true);

BENCHMARK_MAIN();
