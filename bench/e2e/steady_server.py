#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves a file of messages over TLS WebSocket at a steady rate.

Every connection gets the upgrade answer (with the exchange's HSTS header)
and then the file's lines as text frames, looped, at --rate messages per
second: each message goes out in its own TLS record as soon as it is due, so
a client sees them one by one as from a live exchange, not in batches. A
connection that falls behind catches up for at most 50 ms worth of messages;
beyond that the backlog is skipped and counted as late.

The listening port is printed on the first line of standard output. With
--stats, the messages sent so far (all connections) and the time are
appended to that file every half second.
"""

import argparse
import base64
import hashlib
import socket
import ssl
import sys
import threading
import time

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def frame(payload):
    n = len(payload)
    if n < 126:
        head = bytes([0x81, n])
    elif n < 65536:
        head = bytes([0x81, 126]) + n.to_bytes(2, "big")
    else:
        head = bytes([0x81, 127]) + n.to_bytes(8, "big")
    return head + payload


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        data += chunk
        if len(data) > 65536:
            return None
    return data.decode("latin-1")


def upgrade_answer(request):
    key = ""
    for line in request.split("\r\n"):
        name, _, value = line.partition(":")
        if name.strip().lower() == "sec-websocket-key":
            key = value.strip()
    accept = base64.b64encode(hashlib.sha1(key.encode() + GUID).digest()).decode()
    return ("HTTP/1.1 101 Switching Protocols\r\n"
            "Upgrade: websocket\r\n"
            "Connection: Upgrade\r\n"
            f"Sec-WebSocket-Accept: {accept}\r\n"
            "Strict-Transport-Security: max-age=31536000; includeSubDomains\r\n"
            "\r\n").encode("latin-1")


class Counters:
    def __init__(self):
        self.lock = threading.Lock()
        self.sent = 0
        self.late = 0


# At full speed (rate 0) frames go out in batches as fast as the client reads.
BATCH = 64


def stream(conn, frames, rate, counters):
    request = read_request(conn)
    if request is None:
        return
    conn.sendall(upgrade_answer(request))
    if rate <= 0:
        batches = [b"".join(frames[i:i + BATCH]) for i in range(0, len(frames), BATCH)]
        sizes = [len(frames[i:i + BATCH]) for i in range(0, len(frames), BATCH)]
        while True:
            for batch, size in zip(batches, sizes):
                conn.sendall(batch)
                with counters.lock:
                    counters.sent += size
    catch_up = max(1, int(rate * 0.05))
    start = time.monotonic()
    sent = 0  # messages due so far on this connection's schedule
    index = 0
    while True:
        due = int((time.monotonic() - start) * rate) + 1
        if due <= sent:
            time.sleep((sent - (due - 1)) / rate)
            continue
        if due - sent > catch_up:
            with counters.lock:
                counters.late += due - sent - catch_up
            sent = due - catch_up
        conn.sendall(frames[index])
        index = (index + 1) % len(frames)
        sent += 1
        with counters.lock:
            counters.sent += 1


def serve_one(conn, frames, rate, counters):
    try:
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        stream(conn, frames, rate, counters)
    except (OSError, ssl.SSLError):
        pass
    finally:
        conn.close()


def write_stats(path, counters):
    with open(path, "a", encoding="utf-8") as out:
        while True:
            with counters.lock:
                line = f"{counters.sent} {counters.late} {time.monotonic():.3f}\n"
            out.write(line)
            out.flush()
            time.sleep(0.5)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file", help="messages, one per line")
    parser.add_argument("--rate", type=float, required=True,
                        help="messages per second; 0: as fast as the client reads")
    parser.add_argument("--cert", required=True, help="server certificate (PEM)")
    parser.add_argument("--key", required=True, help="its private key (PEM)")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0: any free port")
    parser.add_argument("--stats", help="file to append 'sent late time' lines to")
    args = parser.parse_args()

    with open(args.file, "rb") as f:
        frames = [frame(line.rstrip(b"\r\n")) for line in f if line.strip()]
    if not frames:
        print("no messages", file=sys.stderr)
        return 1

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    listener = socket.create_server((args.host, args.port))
    print(listener.getsockname()[1], flush=True)

    counters = Counters()
    if args.stats:
        threading.Thread(target=write_stats, args=(args.stats, counters), daemon=True).start()
    try:
        while True:
            raw, _ = listener.accept()
            try:
                conn = context.wrap_socket(raw, server_side=True)
            except (OSError, ssl.SSLError):
                raw.close()
                continue
            threading.Thread(target=serve_one, args=(conn, frames, args.rate, counters),
                             daemon=True).start()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
