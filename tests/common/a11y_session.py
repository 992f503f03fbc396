#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs one command in a desktop session of its own with accessibility on.

A private Xvfb, a private D-Bus session bus, and on it the accessibility bus
(at-spi-bus-launcher, started through the bus) with accessibility switched
on, as a screen reader switches it on. Everything is stopped afterwards, so
no other test sees an accessibility bus on its display.

    a11y_session.py COMMAND [ARG...]
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def free_display(start=300):
    n = start
    while Path(f"/tmp/.X11-unix/X{n}").exists() or Path(f"/tmp/.X{n}-lock").exists():
        n += 1
    return n


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise RuntimeError(f"timed out waiting for {what}")


def gdbus(env, *args):
    return subprocess.run(["gdbus", "call", "--session", *args], env=env, check=True,
                          capture_output=True, text=True, timeout=20).stdout


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    work = Path(tempfile.mkdtemp(prefix="tw-a11y-"))
    started = []
    env = dict(os.environ)
    try:
        display = free_display()
        started.append(subprocess.Popen(
            ["Xvfb", f":{display}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
        wait_for(lambda: Path(f"/tmp/.X11-unix/X{display}").exists(), 10, "Xvfb")
        env["DISPLAY"] = f":{display}"

        runtime = work / "runtime"
        runtime.mkdir(mode=0o700)
        env["XDG_RUNTIME_DIR"] = str(runtime)
        address_file = work / "bus.address"
        with open(address_file, "w", encoding="ascii") as out:
            started.append(subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=1",
                 f"--address=unix:path={work}/bus"],
                stdout=out, stderr=subprocess.DEVNULL, env=env, start_new_session=True))
        wait_for(lambda: address_file.read_text(encoding="ascii").strip(), 10, "the session bus")
        env["DBUS_SESSION_BUS_ADDRESS"] = address_file.read_text(encoding="ascii").splitlines()[0]

        # Asking for its address starts the accessibility bus; a call to the
        # registry starts that, before any application looks for it.
        reply = gdbus(env, "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                      "--method", "org.a11y.Bus.GetAddress")
        a11y_bus = reply.strip().strip("(),").strip("'")
        subprocess.run(["gdbus", "call", "--address", a11y_bus,
                        "--dest", "org.a11y.atspi.Registry",
                        "--object-path", "/org/a11y/atspi/accessible/root",
                        "--method", "org.freedesktop.DBus.Peer.Ping"],
                       env=env, check=True, capture_output=True, timeout=20)
        gdbus(env, "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
              "--method", "org.freedesktop.DBus.Properties.Set",
              "org.a11y.Status", "IsEnabled", "<true>")
        result = subprocess.run(sys.argv[1:], env=env)
        return result.returncode
    finally:
        # The bus' own children (the launcher and its bus) go with it.
        for process in reversed(started):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        subprocess.run(["rm", "-rf", str(work)], check=False)


if __name__ == "__main__":
    sys.exit(main())
