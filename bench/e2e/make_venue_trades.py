#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a file of one venue's trade messages for a steady replay.

Like make_trades.py for BitMEX, for binance, bybit, okx or coinbase: one
cycle of the given length at the given rate, one message a line, in the
venue's own shape (Binance aggTrade, Bybit publicTrade, OKX trades on
BTC-USDT-SWAP, Coinbase market_trades update), small trades of a price that
walks in ten-cent ticks, and whale orders (twice the default threshold) at
the start of each cycle.

--check writes nothing: it generates every venue and verifies the files.
"""

import argparse
import datetime
import json
import random
import sys

# The default whale thresholds of the venues' markets, in USD.
THRESHOLD = {"binance": 1_000_000, "bybit": 1_000_000, "okx": 1_000_000,
             "coinbase": 500_000}
WHALE_TIMES = (0.0, 1.5, 3.0)
START_MS = 1_767_225_600_000  # 2026-01-01T00:00:00Z
OPEN_PRICE = 90_000.0
OKX_CONTRACT = 0.01  # BTC-USDT-SWAP


def iso(ms):
    t = datetime.datetime.fromtimestamp(ms / 1000, tz=datetime.timezone.utc)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + f"{t.microsecond:06d}Z"


def message(venue, n, ms, buy, price, coins):
    p = f"{price:.1f}"
    if venue == "binance":
        return {"stream": "btcusdt@aggTrade",
                "data": {"e": "aggTrade", "E": ms + 1, "a": n, "s": "BTCUSDT", "p": p,
                         "q": f"{coins:.3f}", "f": n, "l": n, "T": ms, "m": not buy}}
    if venue == "bybit":
        return {"topic": "publicTrade.BTCUSDT", "type": "snapshot", "ts": ms + 1,
                "data": [{"T": ms, "s": "BTCUSDT", "S": "Buy" if buy else "Sell",
                          "v": f"{coins:.3f}", "p": p, "L": "PlusTick", "i": f"t{n}",
                          "BT": False, "seq": n}]}
    if venue == "okx":
        return {"arg": {"channel": "trades", "instId": "BTC-USDT-SWAP"},
                "data": [{"instId": "BTC-USDT-SWAP", "tradeId": str(n), "px": p,
                          "sz": str(max(1, round(coins / OKX_CONTRACT))),
                          "side": "buy" if buy else "sell", "ts": str(ms), "count": "1"}]}
    # Coinbase names the maker's side.
    return {"channel": "market_trades", "client_id": "", "timestamp": iso(ms + 1),
            "sequence_num": n,
            "events": [{"type": "update",
                        "trades": [{"product_id": "BTC-USD", "trade_id": str(n), "price": p,
                                    "size": f"{coins:.8f}", "time": iso(ms),
                                    "side": "SELL" if buy else "BUY"}]}]}


def generate(venue, rate, seconds, seed=1):
    rng = random.Random(seed)
    count = int(rate * seconds)
    whales = {int(t * rate) for t in WHALE_TIMES}
    price = OPEN_PRICE
    buy = True
    lines = []
    for n in range(count):
        ms = START_MS + int(n * 1000 / rate)
        if rng.random() > 0.7:
            buy = not buy
        pull = 1 if price < OPEN_PRICE else -1
        price += 0.1 * rng.choice((-1, 1, pull))
        coins = rng.choice((0.001, 0.002, 0.01, 0.05, 0.1))
        if n in whales:
            coins = 2 * THRESHOLD[venue] / price
        lines.append(json.dumps(message(venue, n + 1, ms, buy, price, coins),
                                separators=(",", ":")))
    return lines


def check():
    for venue in THRESHOLD:
        lines = generate(venue, 100, 20)
        assert len(lines) == 2000, venue
        for line in lines:
            json.loads(line)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--venue", choices=sorted(THRESHOLD))
    parser.add_argument("--rate", type=float, default=1000)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--out")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if args.check:
        return check()
    if not args.venue or not args.out:
        parser.error("--venue and --out are needed")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(generate(args.venue, args.rate, args.seconds)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
