#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Replays recorded exchange messages over a TLS WebSocket.

Each line of the given files is sent as one text message, in order (with
several files, their lines are interleaved). The upgrade answer carries the
exchange's HSTS header. The listening port is printed on the first line of
standard output.

Needs Debian's python3-websockets: run it with /usr/bin/python3.
"""

import argparse
import asyncio
import itertools
import ssl
import sys

import websockets

HSTS = ("Strict-Transport-Security", "max-age=31536000; includeSubDomains")


def load(paths):
    per_file = []
    for path in paths:
        with open(path, encoding="utf-8", newline="") as f:
            per_file.append([line.rstrip("\r\n") for line in f if line.strip()])
    return [m for group in itertools.zip_longest(*per_file) for m in group if m is not None]


async def serve(args, messages):
    async def replay(websocket, path=None):
        while True:
            for message in messages:
                await websocket.send(message)
                if args.interval:
                    await asyncio.sleep(args.interval)
            if not args.loop:
                break
        if args.close:
            await websocket.close()
        else:
            await websocket.wait_closed()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    async with websockets.serve(replay, args.host, args.port, ssl=context,
                                extra_headers=[HSTS], compression=None,
                                max_size=None) as server:
        port = server.sockets[0].getsockname()[1]
        print(port, flush=True)
        await asyncio.Future()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="+", help="files of messages, one per line")
    parser.add_argument("--cert", required=True, help="server certificate (PEM)")
    parser.add_argument("--key", required=True, help="its private key (PEM)")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0: any free port")
    parser.add_argument("--interval", type=float, default=0.0,
                        help="seconds between messages")
    parser.add_argument("--loop", action="store_true", help="replay again and again")
    parser.add_argument("--close", action="store_true",
                        help="close the connection after the replay")
    args = parser.parse_args()
    messages = load(args.files)
    try:
        asyncio.run(serve(args, messages))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
