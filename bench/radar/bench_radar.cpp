// SPDX-License-Identifier: GPL-3.0-or-later
// What the radar costs per taker order: the asset lookup and the flow
// counters on every order, the tape on each whale order (one in a hundred,
// and every one as the worst case), across five venues' markets of two
// assets, on a clock of 5,000 orders a second. Also a filter change over a
// full tape and a read of the counters (a display tick's work).

#include "Radar.h"

#include <array>
#include <benchmark/benchmark.h>

namespace {

using tw::TakerOrder;
using tw::TakerSide;
using tw::radar::Radar;

std::array<TakerOrder, 10> markets() {
    const std::array<std::pair<const char*, const char*>, 10> names{{
        {"bitmex", "XBTUSD"},
        {"binance", "BTCUSDT"},
        {"bybit", "BTCUSDT"},
        {"okx", "BTC-USDT-SWAP"},
        {"coinbase", "BTC-USD"},
        {"bitmex", "ETHUSD"},
        {"binance", "ETHUSDT"},
        {"bybit", "ETHUSDT"},
        {"okx", "ETH-USDT-SWAP"},
        {"coinbase", "ETH-USD"},
    }};
    std::array<TakerOrder, 10> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        out[i].venue = names[i].first;
        out[i].symbol = names[i].second;
        out[i].price = 96393.3;
        out[i].fills = 3;
    }
    return out;
}

constexpr std::int64_t T0 = 1'767'225'600'000;

// One order every 0.2 ms (5,000 a second); whaleEvery: one whale in so many.
void runOrders(benchmark::State& state, int whaleEvery) {
    Radar radar;
    auto orders = markets();
    std::int64_t n = 0;
    for (auto _ : state) {
        TakerOrder& o = orders[static_cast<std::size_t>(n % 10)];
        o.side = n % 3 ? TakerSide::Buy : TakerSide::Sell;
        o.usd = 1000.0 + static_cast<double>(n % 977) * 37;
        const bool whale = n % whaleEvery == 0;
        if (whale)
            o.usd = 1'250'000;
        radar.order(o, whale, T0 + n / 5);
        ++n;
    }
    benchmark::DoNotOptimize(radar.tape().heldCount());
    state.SetItemsProcessed(state.iterations());
}

void BM_RadarOrderOneWhaleInHundred(benchmark::State& state) {
    runOrders(state, 100);
}
void BM_RadarOrderEveryOneAWhale(benchmark::State& state) {
    runOrders(state, 1);
}

void BM_TapeFilterChangeFullTape(benchmark::State& state) {
    Radar radar;
    auto orders = markets();
    for (int i = 0; i < 6000; ++i) {
        TakerOrder& o = orders[static_cast<std::size_t>(i % 10)];
        o.usd = 100'000.0 + i;
        radar.order(o, true, T0 + i);
    }
    tw::radar::TapeFilter btc;
    btc.asset = "BTC";
    bool flip = false;
    for (auto _ : state) {
        radar.tape().setFilter(flip ? tw::radar::TapeFilter{} : btc);
        flip = !flip;
        benchmark::DoNotOptimize(radar.tape().shownCount());
    }
}

void BM_FlowReadBothAssets(benchmark::State& state) {
    Radar radar;
    auto orders = markets();
    for (int i = 0; i < 100'000; ++i) {
        TakerOrder& o = orders[static_cast<std::size_t>(i % 10)];
        o.usd = 5000;
        radar.order(o, false, T0 + i / 5);
    }
    std::int64_t now = T0 + 20'000;
    for (auto _ : state) {
        now += 250; // a display tick
        benchmark::DoNotOptimize(radar.flow().flow("BTC", now));
        benchmark::DoNotOptimize(radar.flow().flow("ETH", now));
    }
}

} // namespace

BENCHMARK(BM_RadarOrderOneWhaleInHundred);
BENCHMARK(BM_RadarOrderEveryOneAWhale);
BENCHMARK(BM_TapeFilterChangeFullTape)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlowReadBothAssets);
BENCHMARK_MAIN();
