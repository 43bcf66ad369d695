#!/usr/bin/env python3
"""quote-relay against a noisy neighbour and a flood of held connections, on loopback, with the
fake of the exchange's service (tests/servers/fake_mis.py) behind it and a refresh of 5 s.

neighbour RATE: a ticker-like client fetches its five codes' pages, one code a second (each code
  every 5 s), 30 fetches in all, while another local process asks for RATE new codes a second
  (1000, 1001, ... each once, waiting for its answer). The five codes' prices at the fake move
  every second, so a page tells how old its price is. Counts the fetches with a price at most
  10 s old, and the ones reading 查無 (unknown).
flood RATE: RATE connections a second each ask for a new code and stay open without reading;
  meanwhile a new client asks for a known code every 2 s: its answer times.

usage: bench/relay_neighbour.py RELAY_BINARY [neighbour RATE | flood RATE]...
   e.g. bench/relay_neighbour.py build/src/relay/quote-relay neighbour 10 neighbour 100 flood 120
"""
import json
import urllib.parse
import os
import re
import resource
import socket
import statistics
import subprocess
import sys
import threading
import time
import urllib.request

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAKE = os.path.join(REPO, "tests", "servers", "fake_mis.py")
TABLE = os.path.join(REPO, "tests", "data", "mis_table.json")  # the index and a few stocks
TICKER = ["9101", "9102", "9103", "9104", "9105"]  # table entries of the bench's own
BASE = 1000  # a ticker code's price is BASE plus the fake's second (mod 100)
UNKNOWN = "查無".encode("big5")
WAITING = "稍候".encode("big5")


def start(args):
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline()
    return process, [int(x) for x in re.findall(r"\d+", line)]


def page(port, target, limit=90.0):
    with socket.create_connection(("127.0.0.1", port), timeout=limit) as s:
        s.sendall(f"GET {target} HTTP/1.0\r\n\r\n".encode())
        chunks = []
        while True:
            data = s.recv(65536)
            if not data:
                return b"".join(chunks)
            chunks.append(data)


def control(port, query):
    urllib.request.urlopen(f"http://127.0.0.1:{port}/control?{query}", timeout=10).read()


class Bench:
    def __init__(self, relay):
        self.fake, (self.fake_port, self.control_port) = start([sys.executable, FAKE, "--table", TABLE])
        for code in TICKER:
            entry = {"c": code, "ex": "tse", "n": "測" + code, "z": "1000.0000",
                     "y": "1000.0000", "u": "1100.0000", "w": "900.0000", "t": "10:15:00",
                     "d": "20260115"}
            control(self.control_port, "set=" + urllib.parse.quote(json.dumps(entry)))
        self.relay, (self.port,) = start(
            [relay, "--upstream", f"http://127.0.0.1:{self.fake_port}", "--refresh-ms", "5000",
             "--off-hours-refresh-ms", "5000"])
        self.started = time.monotonic()
        self.running = True
        threading.Thread(target=self.move_prices, daemon=True).start()

    def second(self):
        return int(time.monotonic() - self.started)

    def move_prices(self):
        while self.running:
            for code in TICKER:
                control(self.control_port, f"z={code}:{BASE + self.second() % 100}.0000")
            time.sleep(1 - (time.monotonic() - self.started) % 1)

    def close(self):
        self.running = False
        for process in (self.relay, self.fake):
            process.terminate()
            process.wait()

    def warm_up(self):
        # The ticker's first polls: its codes are known and asked for again before the noise.
        for _ in range(2):
            for code in TICKER:
                page(self.port, f"/q/q?s={code}")
            time.sleep(5)

    def ticker_fetches(self, count):
        fresh = unknown = 0
        for i in range(count):
            body = page(self.port, f"/q/q?s={TICKER[i % len(TICKER)]}")
            match = re.search(rb"<b>(\d+)</b>", body)
            if UNKNOWN in body:
                unknown += 1
            elif match and WAITING not in body:
                age = (self.second() - (int(match.group(1)) - BASE)) % 100
                fresh += age <= 10
            time.sleep(1)
        return fresh, unknown


def asker(bench, rate, stop, hold_open):
    code = [1000]
    kept = []

    def one(c):
        try:
            if hold_open:
                s = socket.create_connection(("127.0.0.1", bench.port), timeout=5)
                s.sendall(f"GET /q/q?s={c} HTTP/1.0\r\n\r\n".encode())
                kept.append(s)
            else:
                page(bench.port, f"/q/q?s={c}", 30)
        except OSError:
            pass

    next_at = time.monotonic()
    while not stop.is_set():
        threading.Thread(target=one, args=(str(code[0]),), daemon=True).start()
        code[0] = code[0] + 1 if code[0] < 8999 else 1000
        next_at += 1.0 / rate
        time.sleep(max(0.0, next_at - time.monotonic()))
    for s in kept:
        s.close()


def neighbour(relay, rate):
    bench = Bench(relay)
    try:
        bench.warm_up()
        stop = threading.Event()
        threading.Thread(target=asker, args=(bench, rate, stop, False), daemon=True).start()
        time.sleep(5)
        fresh, unknown = bench.ticker_fetches(30)
        stop.set()
        return f"| neighbour {rate} new codes/s | {fresh} of 30 fresh | {unknown} read 查無 |"
    finally:
        bench.close()


def flood(relay, rate):
    bench = Bench(relay)
    try:
        bench.warm_up()
        stop = threading.Event()
        threading.Thread(target=asker, args=(bench, rate, stop, True), daemon=True).start()
        times, failed = [], 0
        for _ in range(10):
            time.sleep(2)
            asked = time.monotonic()
            try:
                page(bench.port, f"/q/q?s={TICKER[0]}", 30)
                times.append(time.monotonic() - asked)
            except OSError:
                failed += 1
        stop.set()
        shown = ", ".join(f"{t:.2f}" for t in times)
        median = statistics.median(times) if times else float("nan")
        return (f"| flood {rate} held connections/s | answers in s: {shown} | median "
                f"{median:.2f}, max {max(times, default=float('nan')):.2f} | {failed} failed |")
    finally:
        bench.close()


def main():
    if len(sys.argv) < 4 or len(sys.argv) % 2:
        sys.exit(__doc__)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    relay = sys.argv[1]
    for kind, rate in zip(sys.argv[2::2], sys.argv[3::2]):
        print({"neighbour": neighbour, "flood": flood}[kind](relay, int(rate)), flush=True)


if __name__ == "__main__":
    main()
