#!/usr/bin/env python3
"""From a ticker's first tick to its five live lines, with quote-relay started by its socket.

As at login: a listening socket stands in for the systemd socket; the first connection to it
starts quote-relay with the socket passed (LISTEN_FDS), and the fake of the exchange's service
(tests/servers/fake_mis.py) answers behind it at once. The first tick asks for five codes' pages
and the home page at once, as the ticker's pollers do. A line is live once its page carries a
price (not 稍候 or 離線). Prints, over RUNS runs, the median and the worst time from the first
tick to the fifth live line, beside the floor: one round trip of a query to the fake.

usage: bench/relay_first_lines.py RELAY_BINARY [RUNS] [--session none|needed]
  --session none (the default): the fake answers a query without a session cookie, as the
  service did in 2026; needed: only on the cookie of its session page.
"""
import os
import re
import select
import socket
import statistics
import subprocess
import sys
import threading
import time
import urllib.request

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAKE = os.path.join(REPO, "tests", "servers", "fake_mis.py")
TABLE = os.path.join(REPO, "tests", "data", "mis_table.json")
CODES = ["2330", "2317", "2454", "1101", "2412"]
NOT_LIVE = ["稍候".encode("big5"), "離線".encode("big5")]
TICK_LIMIT = 10.0  # seconds a page may take before the run counts as failed


def page(port, target):
    with socket.create_connection(("127.0.0.1", port), timeout=TICK_LIMIT) as s:
        s.sendall(f"GET {target} HTTP/1.0\r\n\r\n".encode())
        chunks = []
        while True:
            data = s.recv(65536)
            if not data:
                return b"".join(chunks)
            chunks.append(data)


def live(body):
    return b'name="stkname"' in body and not any(word in body for word in NOT_LIVE)


def start_fake(session):
    fake = subprocess.Popen([sys.executable, FAKE, "--table", TABLE], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    port, control = (int(x) for x in re.findall(r"\d+", fake.stdout.readline()))
    urllib.request.urlopen(f"http://127.0.0.1:{control}/control?session={session}", timeout=10)
    return fake, port


def round_trip(port):
    """One query for the five codes straight to the fake, the best of five."""
    channels = "%7C".join(["tse_t00.tw"] + [f"tse_{c}.tw" for c in CODES])
    target = f"/stock/api/getStockInfo.jsp?ex_ch={channels}&json=1&delay=0&_=1"
    best = None
    for _ in range(5):
        began = time.monotonic()
        page(port, target)
        took = time.monotonic() - began
        best = took if best is None else min(best, took)
    return best


def start_relay_on_first_connection(relay, listener, upstream):
    """Starts the relay once a connection waits, with the listening socket as descriptor 3."""
    select.select([listener], [], [])
    pid = os.fork()
    if pid == 0:
        os.dup2(listener.fileno(), 3)
        os.set_inheritable(3, True)
        devnull = os.open(os.devnull, os.O_RDWR)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        env = dict(os.environ, LISTEN_FDS="1", LISTEN_PID=str(os.getpid()))
        os.execve(relay, [relay, "--upstream", f"http://127.0.0.1:{upstream}",
                          "--calendar-url", ""], env)
    return pid


def one_run(relay, upstream):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    port = listener.getsockname()[1]
    starter = []
    thread = threading.Thread(
        target=lambda: starter.append(start_relay_on_first_connection(relay, listener, upstream)))
    thread.start()
    times = {}
    began = time.monotonic()

    def fetch(target):
        body = page(port, target)
        times[target] = (time.monotonic() - began, live(body) or target == "/")

    fetches = [threading.Thread(target=fetch, args=(t,))
               for t in [f"/q/q?s={c}" for c in CODES] + ["/"]]
    for f in fetches:
        f.start()
    for f in fetches:
        f.join()
    thread.join()
    os.kill(starter[0], 15)
    os.waitpid(starter[0], 0)
    listener.close()
    lines = [times[f"/q/q?s={c}"] for c in CODES]
    if not all(ok for _, ok in lines):
        return None
    return max(at for at, _ in lines)


def main():
    args = sys.argv[1:]
    session = "none"
    if "--session" in args:
        at = args.index("--session")
        session = args[at + 1]
        del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    relay = os.path.abspath(args[0])
    runs = int(args[1]) if len(args) > 1 else 7
    fake, upstream = start_fake(session)
    try:
        floor = round_trip(upstream)
        results = []
        for _ in range(runs):
            results.append(one_run(relay, upstream))
            time.sleep(0.2)
    finally:
        fake.terminate()
        fake.wait()
    done = [r for r in results if r is not None]
    print(f"session {session}: one round trip to the service {floor * 1000:.1f} ms")
    if done:
        print(f"first tick to five live lines: median {statistics.median(done) * 1000:.0f} ms, "
              f"worst {max(done) * 1000:.0f} ms over {len(done)} runs")
    if len(done) < len(results):
        print(f"{len(results) - len(done)} of {len(results)} runs left a line not live")


if __name__ == "__main__":
    main()
