#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang in their own build folder and runs
# each for a short, bounded time. FUZZ_SECONDS sets the time per target,
# VENUE_FUZZ_SECONDS that of each venue parser (they are many and small).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-20}"
venue_seconds="${VENUE_FUZZ_SECONDS:-10}"
data="$root/tests/data/exchange"
venues="$root/tests/data/venues"

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

seed() { # seed <corpus folder> <file> <lines>
    [ -f "$2" ] || return 0
    head -n "$3" "$2" | split -l 1 - "$1/seed-$(basename "$2" .jsonl)-"
}

status=0
for fuzzer in "$build"/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    if [ "$name" = fuzz_json_reader ] && [ -z "$(ls -A "$corpus")" ]; then
        seed "$corpus" "$data/trade_messages.jsonl" 30
        seed "$corpus" "$data/other_messages.jsonl" 30
    fi
    if [ "$name" = fuzz_json_differential ] && [ -z "$(ls -A "$corpus")" ]; then
        # Every recorded frame, and what the other JSON fuzzers have found so far.
        for file in "$data"/*.jsonl "$venues"/*.jsonl; do
            seed "$corpus" "$file" 40
        done
        for other in fuzz_json_reader fuzz_bitmex_adapter fuzz_liquidations fuzz_binance_adapter \
            fuzz_bybit_adapter fuzz_okx_adapter fuzz_coinbase_adapter; do
            if [ -d "$build/corpus/$other" ]; then
                cp -n "$build/corpus/$other"/* "$corpus"/ 2>/dev/null || true
            fi
        done
    fi
    if [ "$name" = fuzz_bitmex_adapter ] && [ -z "$(ls -A "$corpus")" ]; then
        seed "$corpus" "$data/trade_messages.jsonl" 30
    fi
    if [ "$name" = fuzz_usd_amount ] && [ -z "$(ls -A "$corpus")" ]; then
        for amount in 250000 250,000 250k 1.5M '$2.5m' 1B; do
            printf '%s' "$amount" >"$corpus/seed-$amount"
        done
    fi
    if [ "$name" = fuzz_replay_line ] && [ -z "$(ls -A "$corpus")" ]; then
        seed "$corpus" "$data/trade_messages.jsonl" 10
    fi
    limit="$seconds"
    case "$name" in
    fuzz_liquidations)
        limit="$venue_seconds"
        if [ -z "$(ls -A "$corpus")" ]; then
            seed "$corpus" "$venues/liquidation_doc_examples.jsonl" 10
            seed "$corpus" "$venues/liquidations_synthetic.jsonl" 40
        fi
        ;;
    fuzz_binance_adapter | fuzz_bybit_adapter | fuzz_okx_adapter | fuzz_coinbase_adapter | \
        fuzz_hyperliquid_adapter | fuzz_bitget_adapter | \
        fuzz_deribit_adapter | \
        fuzz_krakenfutures_adapter)
        limit="$venue_seconds"
        if [ -z "$(ls -A "$corpus")" ]; then
            venue=${name#fuzz_}
            venue=${venue%_adapter}
            for file in "$venues/$venue"_*.jsonl; do
                seed "$corpus" "$file" 40
            done
        fi
        ;;
    esac
    echo "== $name (${limit}s)"
    if ! (cd "$build" && "$fuzzer" -max_total_time="$limit" -rss_limit_mb=2048 \
            -max_len=65536 -print_final_stats=1 "$corpus" 2>"$build/$name.log"); then
        echo "$name found a failure; see $build/$name.log and the crash-* file in $build"
        tail -n 40 "$build/$name.log"
        status=1
    else
        grep -E "stat::number_of_executed_units|Done" "$build/$name.log" | head -n 2 || true
    fi
done
exit "$status"
