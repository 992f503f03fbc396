#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads Tidewatch's first-start notice, its "No sound" indicator, the
trading keys' pane and the autostart boxes over the real AT-SPI bus.

Runs under tests/common/a11y_session.py. Starts the program for the first
time (no [window] section) with credits.txt in its working folder and no
sound server, and checks that a screen reader finds every new text.

    tst_atspi_desk.py PROGRAM
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pyatspi

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "common"))
from atspi_reader import check, failures, find_application, free_port  # noqa: E402


def main():
    program = sys.argv[1]
    work = Path(tempfile.mkdtemp(prefix="tw-atspi-desk-"))
    config = work / "whales.ini"
    config.write_text("[default]\nautoconnect=0\n"
                      f"[listener]\naddress=127.0.0.1\nport={free_port()}\n", encoding="ascii")
    (work / "credits.txt").write_text("", encoding="ascii")
    env = dict(os.environ)
    env["PULSE_SERVER"] = "unix:" + str(work / "no-sound-server")
    env["XDG_CONFIG_HOME"] = str(work / "config")
    tidewatch = subprocess.Popen([program, "--config", str(config)], cwd=work, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = find_application("Tidewatch", 30)
        check(app is not None, "the program is on the accessibility bus")
        if app is None:
            return 1
        time.sleep(1)
        nodes = pyatspi.findAllDescendants(app, lambda node: True)

        notice = [n for n in nodes if n.name == "First start notice"]
        check(len(notice) == 1 and notice[0].description.startswith("Tidewatch follows BitMEX XBTUSD"),
              f"the notice reads its text: {[n.description for n in notice]}")
        marker = str(work / "credits.txt")
        texts = [n for n in nodes if n.getRole() == pyatspi.ROLE_LABEL
                 and "Desktop notifications are off" in n.name]
        check(len(texts) == 1 and f"Trading keys are on because {marker} exists" in texts[0].name,
              f"the notice's label names the trading keys: {[t.name for t in texts]}")
        dismiss = [n for n in nodes if n.name == "Dismiss"
                   and n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        check(len(dismiss) == 1 and dismiss[0].description == "Hides this notice for good",
              "the notice's button reads \"Dismiss\" with what it does")

        pane = [n for n in nodes if n.name == "Limit order"]
        check(len(pane) == 1 and pane[0].description.startswith(
            f"Trading keys are on because {marker} exists. Alt+B clicks the left mouse button "
            "at screen position 1450,600 and Alt+S at 1600,600"),
            f"the order-kind pane tells the keys: {[p.description for p in pane]}")

        sound = [n for n in nodes if n.name == "No sound"]
        check(len(sound) == 1 and sound[0].description ==
              "Sounds cannot play: no sound server is running (PipeWire or PulseAudio).",
              f"the status bar says why there is no sound: {[s.description for s in sound]}")

        boxes = {n.name for n in nodes if n.getRole() == pyatspi.ROLE_CHECK_BOX}
        check({"Start with the desktop", "start in the tray"} <= boxes,
              f"the autostart boxes are there: {sorted(boxes)}")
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
