#!/usr/bin/python3
"""Writes a synthetic BitMEX session with a liquidation cascade, as --record
writes one ("<unix ms><TAB><message>" lines): a few XBTUSD trades, then
fourteen longs liquidated over six seconds (3.2 M USD in all), a pause, and
three shorts liquidated. Not a recording: made up for the README's picture
and for trying [liquidations] settings.

Usage: make-liquidation-cascade.py > session.txt
"""

import json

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


def main():
    lines = []
    ms = START
    for i in range(20):
        lines.append((ms, trade(ms, "Buy" if i % 3 else "Sell", 1000 + 97 * i, 36500.5)))
        ms += 250
    # Fourteen longs closed, one every 460 ms: 3.2 M USD.
    sizes = [180000, 250000, 210000, 330000, 190000, 260000, 240000,
             200000, 270000, 220000, 230000, 210000, 200000, 210000]
    for i, usd in enumerate(sizes):
        lines.append((ms, liquidation(i, "Sell", usd, 36480 - 15 * i)))
        lines.append((ms + 100, trade(ms + 100, "Sell", 5000, 36480 - 15 * i)))
        ms += 6000 // 13
    ms += 8000
    for i, usd in enumerate([150000, 420000, 180000]):
        lines.append((ms, liquidation(100 + i, "Buy", usd, 36300 + 10 * i)))
        ms += 700
    for at, message in lines:
        print(f"{at}\t{json.dumps(message, separators=(',', ':'))}")


if __name__ == "__main__":
    main()
