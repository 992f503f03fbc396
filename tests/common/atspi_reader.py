# SPDX-License-Identifier: GPL-3.0-or-later
"""What the AT-SPI tests share: their pass/fail lines, a free loopback port
and finding the program on the accessibility bus, as a screen reader does."""

import socket
import time

import pyatspi
from gi.repository import GLib

failures = []


def check(condition, what):
    print(("PASS   : " if condition else "FAIL!  : ") + what)
    if not condition:
        failures.append(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_application(name, seconds):
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        # The registry's news of a new application arrives as events.
        for _ in range(100):
            if not context.iteration(False):
                break
        time.sleep(0.2)
    return None
