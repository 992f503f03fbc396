#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads Tidewatch's shown values over the real AT-SPI bus, as a screen reader.

Runs under tests/common/a11y_session.py (its own X server, session bus and
accessibility bus). Starts the program on a recorded stream with a whale
order, finds its window through the registry and checks that the panels,
the status panes and the gauge read as they show, that changes are
announced as name changes, that the snooze menu, opened with a click,
is on the tree and can be picked from there, and that the whale tape is a
table with the whale order in it.

    tst_atspi_bus.py PROGRAM TRADE_FILE
"""

import subprocess
import sys
import tempfile
import time
from datetime import datetime, timedelta, timezone
from pathlib import Path

import pyatspi
from gi.repository import GLib

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "common"))
from atspi_reader import check, failures, find_application, free_port  # noqa: E402


def descendants(app):
    return pyatspi.findAllDescendants(app, lambda node: True)


def by_description(nodes, description):
    return [n for n in nodes if n.description == description]


def pump(seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.05)


def open_menu_items(app):
    """The menu items under an open popup menu, found walking down from the application."""
    items = []

    def walk(node, in_popup, depth):
        if node is None or depth > 40:
            return
        popup = node.getRole() == pyatspi.ROLE_POPUP_MENU and node.getState().contains(
            pyatspi.STATE_SHOWING)
        if in_popup and node.getRole() == pyatspi.ROLE_MENU_ITEM:
            items.append(node)
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), in_popup or popup, depth + 1)

    walk(app, False, 0)
    return items


def check_snooze_menu(app):
    """Opens the snooze menu as a user clicks it, reads it and picks "15 minutes"."""
    nodes = descendants(app)
    check(not open_menu_items(app), "no menu item on the tree while no menu is open")
    button = [n for n in nodes
              if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Snooze alerts"]
    if not button:
        check(False, "the snooze button is there")
        return
    x, y, width, height = button[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                    "click", "1"], check=True, timeout=20)
    items = []
    deadline = time.monotonic() + 10
    while not items and time.monotonic() < deadline:
        pump(0.2)
        items = open_menu_items(app)
    names = [item.name for item in items]
    check({"15 minutes", "1 hour", "Until 08:00", "End snooze"} <= set(names),
          f"the open snooze menu reads its items: {names}")
    quarter = [item for item in items if item.name == "15 minutes"]
    if not quarter:
        return
    action = quarter[0].queryAction()
    action.doAction(0)
    until = (datetime.now() + timedelta(minutes=15)).strftime("%H:%M")
    picked = False
    deadline = time.monotonic() + 10
    while not picked and time.monotonic() < deadline:
        pump(0.2)
        picked = any(n.name == "Snoozed until " + until and n.getRole() == pyatspi.ROLE_LABEL
                     for n in descendants(app))
    check(picked, f"picking \"15 minutes\" snoozes until {until}")
    pump(0.5)
    left = [item.name for item in open_menu_items(app)]
    check(not left, f"the menu leaves the tree once it closes: {left}")


def main():
    program, trades = sys.argv[1], sys.argv[2]
    work = Path(tempfile.mkdtemp(prefix="tw-atspi-"))
    config = work / "whales.ini"
    # Snoozed from the start, so the status bar shows its snooze text.
    snooze_end = datetime.now(timezone.utc).replace(microsecond=0) + timedelta(hours=1)
    config.write_text("[default]\nautoconnect=0\nmarketprice=1\n"
                      f"[listener]\naddress=127.0.0.1\nport={free_port()}\n"
                      f"[desk]\nsnoozeUntil={snooze_end.strftime('%Y-%m-%dT%H:%M:%SZ')}\n"
                      "[tape]\nshown=1\n",
                      encoding="ascii")
    # Ten messages a second: the whale order (the sixth) opens a window that
    # counts down for about eleven seconds.
    tidewatch = subprocess.Popen([program, "--config", str(config), "--replay", trades],
                                 cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = find_application("Tidewatch", 30)
        check(app is not None, "the program is on the accessibility bus")
        if app is None:
            return 1

        renamed = []

        def on_name_change(event):
            if event.host_application and event.host_application.name == "Tidewatch":
                renamed.append((event.source.description, event.source.name))

        pyatspi.Registry.registerEventListener(on_name_change,
                                               "object:property-change:accessible-name")
        GLib.timeout_add(3000, pyatspi.Registry.stop)
        pyatspi.Registry.start()
        pyatspi.Registry.deregisterEventListener(on_name_change,
                                                 "object:property-change:accessible-name")

        nodes = descendants(app)
        power = by_description(nodes, "Buying and selling power")
        check(len(power) == 1 and power[0].name.startswith("Bulls $")
              and " vs Bears $" in power[0].name,
              f"power panel reads its caption: {[p.name for p in power]}")
        whales = by_description(nodes, "Whale orders in this window")
        check(len(whales) == 1 and whales[0].name == "1",
              f"whale count reads 1: {[w.name for w in whales]}")
        countdown = by_description(nodes, "Whale window countdown")
        check(len(countdown) == 1 and countdown[0].name.isdigit(),
              f"countdown reads a number: {[c.name for c in countdown]}")
        price = by_description(nodes, "Click to copy the price")
        check(len(price) == 1 and price[0].name.startswith("Market Price: $"),
              f"price pane reads the price: {[p.name for p in price]}")
        check(all(n.getRole() == pyatspi.ROLE_LABEL for n in power + whales + countdown + price),
              "the panels are labels")
        replay = [n for n in nodes if n.name.startswith("Replay: ")]
        check(len(replay) == 1 and replay[0].name == "Replay: " + trades,
              f"replay pane reads its file: {[r.name for r in replay]}")

        snoozed = "Snoozed until " + snooze_end.astimezone().strftime("%H:%M")
        check(any(n.name == snoozed and n.getRole() == pyatspi.ROLE_LABEL for n in nodes),
              f"the snooze reads {snoozed!r}")
        buttons = {n.name for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        check({"Snooze alerts", "End snooze"} <= buttons, f"snooze buttons: {sorted(buttons)}")

        gauges = [n for n in nodes if n.getRole() == pyatspi.ROLE_PROGRESS_BAR]
        check(len(gauges) == 1, "one progress bar, the gauge")
        if gauges:
            gauge = gauges[0]
            check(gauge.name in ("buying pressure", "selling pressure"),
                  f"gauge named by its caption: {gauge.name!r}")
            value = gauge.queryValue()
            check(value.maximumValue == 1000 and 0 <= value.currentValue <= 1000,
                  f"gauge value {value.currentValue} of {value.maximumValue}")

        tapes = [n for n in nodes if n.getRole() == pyatspi.ROLE_TABLE and n.name == "Whale tape"]
        check(len(tapes) == 1, f"the whale tape is a table: {[t.name for t in tapes]}")
        if tapes:
            table = tapes[0].queryTable()
            check(table.nRows == 1 and table.nColumns == 8,
                  f"the tape has the whale order: {table.nRows} rows, {table.nColumns} columns")
            check(table.getColumnDescription(4) == "USD",
                  f"its columns are named: {table.getColumnDescription(4)!r}")
            if table.nRows == 1:
                venue, usd = table.getAccessibleAt(0, 1), table.getAccessibleAt(0, 4)
                check(venue.name == "BitMEX" and usd.name.startswith("$"),
                      f"its cells read as shown: {venue.name!r}, {usd.name!r}")

        announced = {description for description, _ in renamed}
        check("Whale window countdown" in announced or "Click to copy the price" in announced,
              f"changes are announced as name changes: {sorted(announced)}")

        check_snooze_menu(app)
    finally:
        tidewatch.terminate()
        try:
            tidewatch.wait(timeout=20)
        except subprocess.TimeoutExpired:
            tidewatch.kill()
            tidewatch.wait()
        subprocess.run(["rm", "-rf", str(work)], check=False)
    print(f"Totals: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
