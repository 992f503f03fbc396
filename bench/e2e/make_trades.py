#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a file of XBTUSD trade messages for a steady replay.

The file holds one cycle of the given length at the given rate, one message
a line, shaped like the exchange's "insert" messages: one to a few rows of
the same instant, 100-contract lots, a price that walks in half-dollar ticks.
Looped by a replay at that rate, the cycle repeats seamlessly.

  heavy  whale orders (100,000 contracts or more in one message) arrive in
         small bursts at the start of each cycle; the whale window they open
         stays open for most of the cycle, then closes with its summary.
  free   no message reaches 100,000 contracts.
  cascade  a liquidation cascade: many rows in every message (20 to 60) and
         a whale order every 50 messages, so whale alerts come all the time.
  whales a run of whale orders: 2 to 8 rows in every message and a whale
         order every 9 messages (11 %), so the chart and the history get a
         whale row for every ninth message.

--check writes nothing: it generates both kinds and verifies them.
"""

import argparse
import datetime
import json
import random
import sys

WHALE = 100_000
# Seconds into each cycle at which a whale order comes (heavy kind). The
# window closes about eleven seconds after the last one.
WHALE_TIMES = (0.0, 1.5, 3.0)
CASCADE_WHALE_EVERY = 50
WHALES_WHALE_EVERY = 9
START = datetime.datetime(2021, 7, 22, 22, 36, 0, tzinfo=datetime.timezone.utc)
LOT = 100
OPEN_PRICE = 32180.5


def timestamp(seconds):
    t = START + datetime.timedelta(seconds=seconds)
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + f"{t.microsecond // 1000:03d}Z"


def match_id(rng):
    h = f"{rng.getrandbits(128):032x}"
    return f"{h[:8]}-{h[8:12]}-{h[12:16]}-{h[16:20]}-{h[20:]}"


def number(value):
    # The exchange writes whole prices without a fraction.
    return int(value) if float(value).is_integer() else value


class Market:
    def __init__(self, rng):
        self.rng = rng
        self.price = OPEN_PRICE
        self.last_side = "Buy"

    def rows(self, seconds, whale, many=False, some=False):
        rng = self.rng
        # Runs of one side, pulled back towards the opening price so that a
        # looped file does not jump far at its seam.
        keep = 0.7 if abs(self.price - OPEN_PRICE) < 150 else 0.3
        other = "Sell" if self.last_side == "Buy" else "Buy"
        drifting_away = (self.last_side == "Buy") == (self.price > OPEN_PRICE)
        side = self.last_side if rng.random() < (keep if drifting_away else 0.7) else other
        self.last_side = side
        if many:
            count = rng.randint(20, 60)
        elif some:
            count = rng.randint(2, 8)
        else:
            count = min(8, max(1, int(rng.expovariate(0.9)) + 1))
        if whale:
            # Spread a whale total of 100,000-600,000 over the rows.
            total = rng.randrange(WHALE, 6 * WHALE, LOT)
            sizes = [total // count // LOT * LOT] * count
            sizes[0] += total - sum(sizes)
        else:
            # Below the whale threshold however many rows there are.
            cap = 90 if not many else 15
            sizes = [LOT * max(1, min(cap, int(rng.lognormvariate(1.2, 1.1)))) for _ in range(count)]
        step = 0.5 if side == "Buy" else -0.5
        moves = rng.random() < 0.35
        ts = timestamp(seconds)
        out = []
        for i, size in enumerate(sizes):
            previous = self.price
            if moves and (i == 0 or rng.random() < 0.3):
                self.price += step
            if self.price > previous:
                tick = "PlusTick"
            elif self.price < previous:
                tick = "MinusTick"
            else:
                tick = "ZeroPlusTick" if side == "Buy" else "ZeroMinusTick"
            gross = round(size * 100_000_000 / self.price)
            out.append({
                "timestamp": ts,
                "symbol": "XBTUSD",
                "side": side,
                "size": size,
                "price": number(self.price),
                "tickDirection": tick,
                "trdMatchID": match_id(rng),
                "grossValue": gross,
                "homeNotional": gross / 100_000_000,
                "foreignNotional": size,
            })
        return out


def messages(kind, rate, cycle, seed):
    rng = random.Random(seed)
    market = Market(rng)
    total = int(rate * cycle)
    whales = set()
    if kind == "heavy":
        whales = {int(t * rate) for t in WHALE_TIMES if t < cycle}
    elif kind == "cascade":
        whales = set(range(0, total, CASCADE_WHALE_EVERY))
    elif kind == "whales":
        whales = set(range(0, total, WHALES_WHALE_EVERY))
    for i in range(total):
        rows = market.rows(i / rate, i in whales, kind == "cascade", kind == "whales")
        yield json.dumps({"table": "trade", "action": "insert", "data": rows},
                         separators=(",", ":"))


def check_line(line):
    message = json.loads(line)
    assert message["table"] == "trade" and message["action"] == "insert", line
    rows = message["data"]
    assert 1 <= len(rows) <= 60, line
    for row in rows:
        assert row["symbol"] == "XBTUSD" and row["side"] in ("Buy", "Sell"), line
        assert isinstance(row["size"], int) and row["size"] > 0, line
        assert row["price"] > 0 and len(row["trdMatchID"]) == 36, line
    assert line.endswith("]}"), line
    return sum(row["size"] for row in rows)


def check():
    for kind, rate in (("heavy", 1000), ("free", 1000), ("heavy", 100), ("cascade", 1000),
                       ("whales", 1000)):
        lines = list(messages(kind, rate, 20, 1))
        assert len(lines) == rate * 20
        whales = sum(check_line(line) >= WHALE for line in lines)
        expected = {"heavy": len(WHALE_TIMES), "free": 0,
                    "cascade": rate * 20 // CASCADE_WHALE_EVERY,
                    "whales": -(-rate * 20 // WHALES_WHALE_EVERY)}[kind]
        if kind == "cascade" and min(len(json.loads(l)["data"]) for l in lines) < 20:
            print("cascade messages with fewer than 20 rows", file=sys.stderr)
            return 1
        if whales != expected:
            print(f"{kind} at {rate}/s: {whales} whale orders, expected {expected}", file=sys.stderr)
            return 1
    print("ok")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kind", choices=("heavy", "free", "cascade", "whales"), default="heavy")
    parser.add_argument("--rate", type=float, default=1000, help="messages per second")
    parser.add_argument("--cycle", type=float, default=20, help="seconds of stream in the file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", help="file to write (default: standard output)")
    parser.add_argument("--check", action="store_true", help="verify the generator and exit")
    args = parser.parse_args()
    if args.check:
        return check()
    out = open(args.out, "w", encoding="utf-8", newline="\n") if args.out else sys.stdout
    with out:
        for line in messages(args.kind, args.rate, args.cycle, args.seed):
            out.write(line + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
