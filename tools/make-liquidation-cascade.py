#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a synthetic BitMEX session with a liquidation cascade, as --record
writes one ("<unix ms><TAB><message>" lines): two and a half minutes of
XBTUSD trades drifting down, then fourteen longs liquidated over six seconds
(3.2 M USD in all), a pause, three shorts liquidated on the rebound and a
minute more of trades, so the chart's five minutes show the fall and the
markers. Not a recording: made up for the README's picture and for trying
[liquidations] settings.

Usage: make-liquidation-cascade.py > session.txt
"""

import json
import math

START = 1_700_000_000_000


def trade(ms, side, size, price):
    return {"table": "trade", "action": "insert", "data": [{
        "timestamp": "2023-11-14T22:13:%06.3fZ" % ((ms - START) / 1000 + 20),
        "symbol": "XBTUSD", "side": side, "size": size, "price": price,
        "foreignNotional": size}]}


def liquidation(order, side, usd, price):
    return {"table": "liquidation", "action": "insert", "data": [{
        "orderID": "synthetic-%d" % order, "symbol": "XBTUSD", "side": side,
        "price": price, "leavesQty": usd}]}


def drift(lines, ms, seconds, start, end, wobble):
    """Trades every 250 ms from one price to another, with a slow wobble."""
    steps = seconds * 4
    for i in range(steps):
        price = start + (end - start) * i / steps + wobble * math.sin(i / 9)
        lines.append((ms, trade(ms, "Buy" if i % 3 else "Sell", 1000 + 97 * (i % 20),
                                round(price * 2) / 2)))
        ms += 250
    return ms


def main():
    lines = []
    ms = START
    ms = drift(lines, ms, 150, 36560, 36495, 6)
    # Fourteen longs closed, one every 460 ms: 3.2 M USD.
    sizes = [180000, 250000, 210000, 330000, 190000, 260000, 240000,
             200000, 270000, 220000, 230000, 210000, 200000, 210000]
    for i, usd in enumerate(sizes):
        lines.append((ms, liquidation(i, "Sell", usd, 36480 - 15 * i)))
        lines.append((ms + 100, trade(ms + 100, "Sell", 5000, 36480 - 15 * i)))
        ms += 6000 // 13
    ms = drift(lines, ms, 8, 36285, 36300, 2)
    for i, usd in enumerate([150000, 420000, 180000]):
        lines.append((ms, liquidation(100 + i, "Buy", usd, 36300 + 10 * i)))
        lines.append((ms + 100, trade(ms + 100, "Buy", 4000, 36300 + 10 * i)))
        ms += 700
    drift(lines, ms, 60, 36330, 36380, 4)
    for at, message in lines:
        print(f"{at}\t{json.dumps(message, separators=(',', ':'))}")


if __name__ == "__main__":
    main()
