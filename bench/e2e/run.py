#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures Tidewatch's CPU use at a steady trade stream, end to end.

One run: a throw-away CA and localhost certificate, a generated trade message
file, two loopback TLS WebSocket servers sending it at the same steady rate,
the Release build of Tidewatch under its own Xvfb and private session bus
(autoconnecting to one server through a temporary whales.ini), and the floor
client (TLS + WebSocket frames + a window, nothing else) under a second Xvfb
on the other server. After a warm-up, the user+system CPU time of each
process is read from /proc over the measuring window and printed as percent
of one core, with the ratio (Tidewatch + its X server) / (floor + its X
server). With --runs N the medians and ranges follow.

--floor-shows label (or title) makes the floor also show its message count
in its label (and window title) on a 50 ms tick: what keeping one value on
screen that fresh costs a plain Qt program. --node-client adds the exchange's official
Node.js client (bench/e2e/node_client, installed there with npm ci on first
use; needs node and npm) on a third server, and prints its CPU as "node %".

--venues follows all five venues at once: one server per venue for Tidewatch
(BitMEX through [stream], the others through [stream.<venue>] and [markets])
and one per venue for the floor, which then holds five streams; --rate is the
combined rate, split evenly, and each venue's file has whale orders at the
start of its cycle (make_venue_trades.py).

Needs the packages of scripts/packages-run.txt and packages-test.txt (Qt, Xvfb, dbus, openssl,
python3). Builds build-release (Release, with the benchmarks) unless given
the binaries.
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

HERE = Path(__file__).resolve().parent
TOP = HERE.parent.parent
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15; the split starts at field 3.
    return (int(fields[11]) + int(fields[12])) / TICK


def loadavg():
    with open("/proc/loadavg", encoding="ascii") as f:
        return float(f.read().split()[0])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_display(start):
    n = start
    while Path(f"/tmp/.X11-unix/X{n}").exists() or Path(f"/tmp/.X{n}-lock").exists():
        n += 1
    return n


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    raise RuntimeError(f"timed out waiting for {what}")


def make_certificates(d):
    def ssl(*args):
        subprocess.run(["openssl", *args], cwd=d, check=True, capture_output=True)

    ssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Tidewatch e2e CA")
    ssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", "localhost.key", "-out", "localhost.csr", "-subj", "/CN=localhost")
    (d / "localhost.ext").write_text("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    ssl("x509", "-req", "-in", "localhost.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "localhost.pem", "-days", "2", "-extfile", "localhost.ext")


def build(build_dir):
    subprocess.run(["cmake", "-S", str(TOP), "-B", str(build_dir), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DTW_BUILD_BENCH=ON", "-DTW_BUILD_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "tidewatch", "tw_e2e_floor"],
                   check=True)
    return build_dir / "bin/tidewatch", build_dir / "bench/e2e/tw_e2e_floor"


class Processes:
    """Started processes, stopped in reverse order."""

    def __init__(self):
        self.started = []

    def start(self, args, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        p = subprocess.Popen(args, **kw)
        self.started.append(p)
        return p

    def stop(self):
        for p in reversed(self.started):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
        for p in reversed(self.started):
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        self.started.clear()


def start_x(procs, display, log):
    x = procs.start(["Xvfb", f":{display}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                    stdout=log, stderr=log)
    env = dict(os.environ, DISPLAY=f":{display}")
    wait_for(lambda: subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0,
             15, f"Xvfb :{display}")
    return x


def start_bus(procs, path):
    address_file = path.with_suffix(".address")
    with open(address_file, "w") as out:
        bus = procs.start(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                           f"--address=unix:path={path}"], stdout=out)
    wait_for(lambda: address_file.stat().st_size > 0, 10, "dbus-daemon")
    return bus, address_file.read_text().splitlines()[0]


def start_server(procs, messages, rate, work, name):
    stats = work / f"{name}.stats"
    server = procs.start([sys.executable, str(HERE / "steady_server.py"), str(messages),
                          "--rate", str(rate), "--cert", str(work / "localhost.pem"),
                          "--key", str(work / "localhost.key"), "--stats", str(stats)],
                         stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline())
    return server, port, stats


def server_count(stats):
    lines = stats.read_text().splitlines() if stats.exists() else []
    if not lines:
        return 0, 0, time.monotonic()
    sent, late, at = lines[-1].split()
    return int(sent), int(late), float(at)


VENUES = ("bitmex", "binance", "bybit", "okx", "coinbase")
# The markets of --venues with their default thresholds and request paths.
MARKETS = {"bitmex": ("XBTUSD", 100000, None),
           "binance": ("BTCUSDT", 1000000, "/market/stream"),
           "bybit": ("BTCUSDT", 1000000, "/v5/public/linear"),
           "okx": ("BTC-USDT-SWAP", 1000000, "/ws/v5/public"),
           "coinbase": ("BTC-USD", 500000, "/")}


def write_settings(config_home, port, listener_port, cafile, options, venue_ports=None,
                   chart_shown=False):
    d = config_home / "tidewatch"
    d.mkdir(parents=True)
    lines = ["[default]"] + [f"{k}={v}" for k, v in options.items()]
    lines += ["", "[stream]", "host=localhost", f"port={port}", f"cafile={cafile}",
              "", "[listener]", "address=127.0.0.1", f"port={listener_port}", ""]
    if venue_ports:
        lines += ["[markets]"] + [f"{v}:{MARKETS[v][0]}={MARKETS[v][1]}" for v in VENUES] + [""]
        for venue, venue_port in venue_ports.items():
            lines += [f"[stream.{venue}]", "host=localhost", f"port={venue_port}",
                      f"path={MARKETS[venue][2]}", f"cafile={cafile}", ""]
    if chart_shown:
        lines += ["[chart]", "shown=1", "range=5", ""]
    (d / "whales.ini").write_text("\n".join(lines))


class StreamList(BaseHTTPRequestHandler):
    """The REST answer the official Node client asks for before it subscribes."""

    def do_GET(self):
        body = b'{"subscriptionSubjects": {"public": ["trade"], "authenticationRequired": []}}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def start_stream_list():
    httpd = ThreadingHTTPServer(("127.0.0.1", 0), StreamList)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def install_node_client():
    folder = HERE / "node_client"
    if not (folder / "node_modules" / "bitmex-realtime-api").exists():
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
    return folder


def one_run(args, tidewatch, floor, messages, work, displays, chart_shown=False):
    procs = Processes()
    run_dir = Path(tempfile.mkdtemp(prefix="run-", dir=work))
    try:
        venues = VENUES if args.venues else ("bitmex",)
        rate = args.rate / len(venues)
        tw_servers, fl_servers = {}, {}
        for venue in venues:
            tw_servers[venue] = start_server(procs, messages[venue], rate, work,
                                             f"{run_dir.name}-tw-{venue}")
            fl_servers[venue] = start_server(procs, messages[venue], rate, work,
                                             f"{run_dir.name}-floor-{venue}")
        tw_server, tw_port, tw_stats = tw_servers["bitmex"]
        fl_server, fl_port, fl_stats = fl_servers["bitmex"]
        venue_ports = {v: tw_servers[v][1] for v in venues if v != "bitmex"}
        floor_ports = ",".join(str(fl_servers[v][1]) for v in venues)
        if args.node_client:
            nd_server, nd_port, nd_stats = start_server(procs, messages["bitmex"], args.rate, work,
                                                        run_dir.name + "-node")
        log = open(run_dir / "x.log", "w")
        tw_x = start_x(procs, displays[0], log)
        fl_x = start_x(procs, displays[1], log)
        tw_bus, tw_bus_address = start_bus(procs, run_dir / "tw-bus")
        fl_bus, fl_bus_address = start_bus(procs, run_dir / "floor-bus")

        runtime = run_dir / "runtime"
        runtime.mkdir(mode=0o700)
        config = run_dir / "config"
        options = {"autoconnect": 1, "PriceTaskbar": 1}
        options.update(args.option)
        write_settings(config, tw_port, free_port(), work / "ca.pem", options, venue_ports,
                       chart_shown)
        cwd = run_dir / "cwd"  # no sound files, no credits.txt
        cwd.mkdir()
        base = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
        base.update(XDG_RUNTIME_DIR=str(runtime), XDG_CONFIG_HOME=str(config),
                    QT_QPA_PLATFORM="xcb")
        tw = procs.start([str(tidewatch)], cwd=cwd,
                         env=dict(base, DISPLAY=f":{displays[0]}",
                                  DBUS_SESSION_BUS_ADDRESS=tw_bus_address),
                         stderr=open(run_dir / "tidewatch.log", "w"))
        floor_seconds = int(args.warmup + args.seconds) + 30
        fl = procs.start([str(floor), "localhost", floor_ports, str(work / "ca.pem"),
                          str(floor_seconds), args.floor_shows], cwd=cwd,
                         env=dict(base, DISPLAY=f":{displays[1]}",
                                  DBUS_SESSION_BUS_ADDRESS=fl_bus_address),
                         stdout=subprocess.PIPE, stderr=open(run_dir / "floor.log", "w"),
                         text=True)

        for venue in venues:
            wait_for(lambda: server_count(tw_servers[venue][2])[0] > 0, 30,
                     f"Tidewatch to receive messages from {venue}")
            wait_for(lambda: server_count(fl_servers[venue][2])[0] > 0, 30,
                     f"the floor to receive messages from {venue}")
        watched = {}
        if args.node_client:
            node = procs.start(["node", str(args.node_client / "client.js")], cwd=run_dir,
                               env=dict(base, NODE_EXTRA_CA_CERTS=str(work / "ca.pem"),
                                        TW_E2E_ENDPOINT=f"wss://localhost:{nd_port}/realtime",
                                        TW_E2E_HTTP=f"http://127.0.0.1:{args.stream_list}/api/v1"),
                               stderr=open(run_dir / "node.log", "w"))
            wait_for(lambda: server_count(nd_stats)[0] > 0, 30, "the Node client to receive")
            watched["node"] = node
        time.sleep(args.warmup)

        watched.update({"tidewatch": tw, "tidewatch X": tw_x, "floor": fl, "floor X": fl_x,
                        "tidewatch bus": tw_bus, "floor bus": fl_bus,
                        "tidewatch server": tw_server, "floor server": fl_server})
        for venue in venues[1:]:
            watched[f"tidewatch server {venue}"] = tw_servers[venue][0]
        load0 = loadavg()
        before = {k: cpu_seconds(p.pid) for k, p in watched.items()}
        counters = {"tidewatch": [tw_servers[v][2] for v in venues],
                    "floor": [fl_servers[v][2] for v in venues]}
        if args.node_client:
            counters["node"] = [nd_stats]
        sent0 = {k: [server_count(f) for f in v] for k, v in counters.items()}
        t0 = time.monotonic()
        time.sleep(args.seconds)
        after = {k: cpu_seconds(p.pid) for k, p in watched.items()}
        wall = time.monotonic() - t0
        sent1 = {k: [server_count(f) for f in v] for k, v in counters.items()}
        load1 = loadavg()
        if tw.poll() is not None:
            raise RuntimeError(f"Tidewatch ended early (exit {tw.returncode})")
        if args.node_client and node.poll() is not None:
            raise RuntimeError(f"the Node client ended early (exit {node.returncode})")

        result = {k: 100.0 * (after[k] - before[k]) / wall for k in watched}
        for name in counters:
            result[f"{name} rate"] = 0.0
            result[f"{name} late"] = 0
            for a, b in zip(sent0[name], sent1[name]):
                result[f"{name} rate"] += (b[0] - a[0]) / (b[2] - a[2]) if b[2] > a[2] else 0.0
                result[f"{name} late"] += b[1] - a[1]
        result["load"] = (load0 + load1) / 2
        result["ratio"] = (result["tidewatch"] + result["tidewatch X"]) / max(
            1e-9, result["floor"] + result["floor X"])

        fl.send_signal(signal.SIGTERM)
        return result
    finally:
        procs.stop()
        if not args.keep:
            shutil.rmtree(run_dir, ignore_errors=True)


COLUMNS = [("tidewatch", "Tidewatch %"), ("tidewatch X", "its X %"), ("floor", "floor %"),
           ("floor X", "floor X %"), ("ratio", "ratio"), ("tidewatch bus", "TW bus %"),
           ("tidewatch server", "server %"), ("tidewatch rate", "sent/s TW"),
           ("floor rate", "sent/s floor"), ("load", "load")]


def fmt(key, value):
    if key == "ratio":
        return f"{value:.1f}x"
    if key.endswith("rate"):
        return f"{value:.0f}"
    if key == "load":
        return f"{value:.2f}"
    return f"{value:.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rate", type=float, default=1000,
                        help="messages per second; 0: as fast as each client reads")
    parser.add_argument("--kind", choices=("heavy", "free", "cascade", "whales"),
                        default="heavy",
                        help="whale windows open often, no whale orders, many rows per "
                             "message and a whale order every 50, or a few rows per message "
                             "and a whale order every 9")
    parser.add_argument("--seconds", type=float, default=20,
                        help="measuring window (20: one whale cycle of the heavy file)")
    parser.add_argument("--warmup", type=float, default=5, help="seconds before measuring")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--build-dir", type=Path, default=TOP / "build-release")
    parser.add_argument("--tidewatch", type=Path, help="Tidewatch binary (skips the build)")
    parser.add_argument("--floor", type=Path, help="floor client binary (skips the build)")
    parser.add_argument("--display", type=int, default=140,
                        help="first X display number to try")
    parser.add_argument("--option", action="append", default=[], metavar="KEY=VALUE",
                        help="extra [default] option of whales.ini (repeatable)")
    parser.add_argument("--floor-shows", choices=("nothing", "label", "title"),
                        default="nothing", help="what the floor keeps on screen (see above)")
    parser.add_argument("--node-client", action="store_true",
                        help="also measure the exchange's official Node.js client")
    parser.add_argument("--chart", choices=("hidden", "shown", "both"), default="hidden",
                        help="the price chart pane ([chart] shown=1, 5 min); both: each run "
                             "once hidden and once shown, one after the other")
    parser.add_argument("--keep", action="store_true", help="keep the run folders (logs)")
    parser.add_argument("--venues", action="store_true",
                        help="follow all five venues at once (see above)")
    args = parser.parse_args()
    args.option = dict(o.split("=", 1) for o in args.option)
    columns = COLUMNS + ([("node", "node %"), ("node rate", "sent/s node")]
                         if args.node_client else [])
    if args.node_client:
        args.node_client = install_node_client()
        args.stream_list = start_stream_list().server_port

    if args.tidewatch and args.floor:
        tidewatch, floor = args.tidewatch.resolve(), args.floor.resolve()
    else:
        tidewatch, floor = build(args.build_dir)
        tidewatch = (args.tidewatch or tidewatch).resolve()
        floor = (args.floor or floor).resolve()
    if (tidewatch.parent / "whales.ini").exists():
        sys.exit(f"{tidewatch.parent / 'whales.ini'} would override the run's settings")

    work = Path(tempfile.mkdtemp(prefix="tw-e2e-"))
    try:
        make_certificates(work)
        messages = {"bitmex": work / "trades.jsonl"}
        share = (args.rate or 1000) / (len(VENUES) if args.venues else 1)
        # At full speed the file holds 20 s of a 1000 msgs/s stream, looped.
        subprocess.run([sys.executable, str(HERE / "make_trades.py"), "--kind", args.kind,
                        "--rate", str(share), "--out", str(messages["bitmex"])], check=True)
        if args.venues:
            for venue in VENUES[1:]:
                messages[venue] = work / f"{venue}.jsonl"
                subprocess.run([sys.executable, str(HERE / "make_venue_trades.py"), "--venue",
                                venue, "--rate", str(share), "--out", str(messages[venue])],
                               check=True)
        pace = f"{args.rate:.0f} msgs/s" if args.rate else "full speed"
        pace += ", five venues" if args.venues else ""
        print(f"{pace}, {args.kind}, {args.seconds:.0f} s per run (CPU in % of one core)")
        print("  ".join(f"{title:>12}" for _, title in columns))
        modes = {"hidden": [False], "shown": [True], "both": [False, True]}[args.chart]
        results = {shown: [] for shown in modes}
        for _ in range(args.runs):
            for shown in modes:
                first = free_display(args.display)
                displays = (first, free_display(first + 1))
                r = one_run(args, tidewatch, floor, messages, work, displays, shown)
                results[shown].append(r)
                label = " (chart shown)" if shown else (" (chart hidden)" if len(modes) > 1 else "")
                print("  ".join(f"{fmt(k, r[k]):>12}" for k, _ in columns) + label, flush=True)
                late = {k[:-5]: v for k, v in r.items() if k.endswith(" late") and v}
                if late:
                    print("  late (skipped) messages: " +
                          ", ".join(f"{k} {v}" for k, v in late.items()))
        for shown, runs in results.items():
            if len(runs) < 2:
                continue
            title_of_mode = " chart shown" if shown else (" chart hidden" if len(modes) > 1 else "")
            print(f"median (min-max){title_of_mode}:")
            for key, title in columns:
                values = [r[key] for r in runs]
                print(f"  {title:>12}: {fmt(key, statistics.median(values))} "
                      f"({fmt(key, min(values))}-{fmt(key, max(values))})")
    finally:
        if args.keep:
            print(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
