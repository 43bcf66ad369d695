#!/usr/bin/env python3
"""A stand-in for the exchange's quote service (getStockInfo.jsp), for the relay's tests.

Serves on 127.0.0.1 (HTTPS when given a certificate and key), and on a second port plain HTTP for
the tests' own requests; prints "port N control M" once both listen:
  /stock/index.jsp               the start page; sets the session cookie
  /stock/api/getStockInfo.jsp    the JSON answer for the ex_ch channels, from the fixture table
  /control?mode=M                how later answers go wrong: ok, html503, nonjson, rtcode, huge,
                                 slow (no answer for 30 s), empty (rtcode 0000, no entries),
                                 partial (no index, half the entries), flood (4 MB of {}),
                                 json302 and json403 (a good JSON answer with that status),
                                 moved (302 to another host), reset (the connection reset),
                                 lost (rtcode 9999 whatever the session)
  /control?z=CODE:PRICE          sets a code's last trade ("-" for none)
  /control?set=ENTRY             adds or replaces a table entry (JSON)
  /control?snapshot=CODE:FORM    how a code's snapshot is given: "trade" (it holds a trade, as
                                 the table says), "between" (none: z, s and tv "-", the last
                                 trade in "trade" as newer answers carry it), "bare" (none, and
                                 no "trade", as older answers)
  /control?ip=CODE:VALUE         a code's "ip" (1 down, 2 up, 4 close postponed, 5 open
                                 postponed, 6 postponed without saying which)
  /control?levels=CODE:N         the best five of a code with N levels a side (0 to 5), or
                                 "nobids" / "noasks" for that side empty ("-")
  (each of the three with nothing after the colon gives the code its table's form again)
  /control?lose=1                forgets every session so far, as the service does now and then
  /control?session=needed        answers a query only on the cookie of a live session (below);
                                 session=none (the default) without one, as the service in 2026
  /control?date=YYYYMMDD         the quote date "d" of every entry (default: today in Taipei)
  /control?calendar=TEXT         what /calendar serves (default: a list without this year's days)
  /calendar                      the exchange's holiday schedule, for the relay's --calendar-url
  /stock/api/getOhlc.jsp         the index's minute series of the day (ex=tse&ch=t00.tw only): an
                                 object whose "ohlcArray" lists {"t": "HHMM", "c": value,
                                 "s": the minute's amount}
  /control?ohlc=JSON             sets that list (default: none); ohlc=bad serves text that is no
                                 JSON
With session=needed a query without the cookie of a live session is answered rtcode "9999";
one for more than fifty codes (101 channels with the index) with 414, as the service refuses long
URLs.
  /log                           every service request so far, as JSON lines
A code in the table is answered on its own exchange; any other code of four digits not starting
with 9 is a made-up listed stock; everything else is unknown to both exchanges.
"""
import argparse
import datetime
import json
import socket
import ssl
import struct
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

COOKIE = "JSESSIONID=FAKE"
FIRST_SESSION = 123456789
MAX_CHANNELS = 101
lock = threading.Lock()
state = {"mode": "ok", "log": [], "table": {}, "next_session": FIRST_SESSION, "live": set(),
         "date": None, "forms": {}, "session": "none", "ohlc": [],
         "calendar": '[{"Name":"中華民國開國紀念日","Date":"0010101","Weekday":"一"}]'}


def quote_date():
    """The service's quote date: the one set, else today in Taipei (UTC+8)."""
    if state["date"]:
        return state["date"]
    return (datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=8)).strftime("%Y%m%d")
started = time.monotonic()


def tick(cents):
    """A stock's price step at a price in hundredths, as the exchanges set it."""
    for below, step in ((1000, 1), (5000, 5), (10000, 10), (50000, 50), (100000, 100)):
        if cents < below:
            return step
    return 500


def price_text(cents):
    return f"{cents // 100}.{cents % 100:02d}00"


def limits(reference):
    """The day's limits about a reference in hundredths: ten percent up rounded down to a tick,
    ten percent down rounded up."""
    up = reference * 110 // 100
    up -= up % tick(up)
    down = -(-reference * 90 // 100)
    down += -down % tick(down)
    return price_text(up), price_text(down)


def made_up(code):
    price = (10 + int(code) % 900) * 100
    up, down = limits(price)
    return {"c": code, "ex": "tse", "n": "測" + code, "z": price_text(price), "s": "3", "tv": "3",
            "y": price_text(price), "u": up, "w": down, "t": "10:15:00", "d": "20260115",
            "b": price_text(price) + "_", "g": "5_", "a": price_text(price + tick(price)) + "_",
            "f": "7_", "ip": "0"}


def levels(entry, count):
    """The best five of an entry with `count` levels a side, a tick apart from its first ones."""
    out = dict(entry)
    for side, volumes, step in (("b", "g", -1), ("a", "f", 1)):
        first = entry.get(side, "-").split("_")[0]
        if count == 0 or first in ("", "-"):
            out[side] = out[volumes] = "-"
            continue
        cents = round(float(first) * 100)
        prices = []
        for _ in range(count):
            prices.append(price_text(cents))
            cents += step * tick(cents)
        out[side] = "_".join(prices) + "_"
        out[volumes] = "_".join(str(10 + i) for i in range(count)) + "_"
    return out


def in_form(entry, forms):
    """The entry as the code's forms say: its snapshot, its ip, its best five."""
    entry = dict(entry)
    snapshot = forms.get("snapshot", "trade")
    if snapshot in ("between", "bare") and entry.get("z", "-") != "-":
        # The trade came a second before the snapshot that no longer holds it.
        hours, minutes, seconds = (int(part) for part in entry["t"].split(":"))
        at = max(hours * 3600 + minutes * 60 + seconds - 1, 0)
        volume = entry.get("s", "1")
        trade = {"t": f"{at // 3600:02d}:{at % 3600 // 60:02d}:{at % 60:02d}",
                 "v": int(volume) if volume.isdigit() else 1, "z": entry["z"], "ft": 20}
        entry.update(z="-", s="-", tv="-")
        if snapshot == "between":
            entry["trade"] = trade
    if "ip" in forms:
        entry["ip"] = forms["ip"]
    book = forms.get("levels")
    if book == "nobids":
        entry.update(b="-", g="-")
    elif book == "noasks":
        entry.update(a="-", f="-")
    elif book is not None:
        entry = levels(entry, int(book))
    return entry


def entry_for(exchange, code):
    known = state["table"].get(code)
    if known is not None:
        return known if known["ex"] == exchange else None
    if exchange == "tse" and len(code) == 4 and code.isdigit() and code[0] != "9":
        return made_up(code)
    return None


def answer(channels):
    entries = []
    for channel in channels.split("|"):
        exchange, _, rest = channel.partition("_")
        code = rest.removesuffix(".tw")
        entry = entry_for(exchange, code)
        if entry is not None:
            entries.append(dict(in_form(entry, state["forms"].get(code, {})), d=quote_date()))
    return {"msgArray": entries, "referer": "", "userDelay": 5000, "rtcode": "0000",
            "rtmessage": "OK", "queryTime": {"sysDate": "20260115", "sysTime": "10:15:05"}}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, content_type, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def send_series(self, query):
        if query.get("ex", [""])[0] != "tse" or query.get("ch", [""])[0] != "t00.tw":
            return self.send(200, b'{"rtcode":"0000","ohlcArray":[]}', "application/json")
        with lock:
            series = state["ohlc"]
        if series == "bad":
            return self.send(200, b"<html>busy</html>", "text/html")
        body = {"ohlcArray": series, "rtcode": "0000", "rtmessage": "OK"}
        return self.send(200, json.dumps(body).encode(), "application/json;charset=UTF-8")

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path == "/control":
            with lock:
                if "mode" in query:
                    state["mode"] = query["mode"][0]
                if "z" in query:
                    code, _, price = query["z"][0].partition(":")
                    state["table"][code]["z"] = price
                if "set" in query:
                    entry = json.loads(query["set"][0])
                    state["table"][entry["c"]] = entry
                for form in ("snapshot", "ip", "levels"):
                    if form in query:
                        code, _, value = query[form][0].partition(":")
                        forms = state["forms"].setdefault(code, {})
                        if value:
                            forms[form] = value
                        else:
                            forms.pop(form, None)
                if "lose" in query:
                    state["live"].clear()
                if "session" in query:
                    state["session"] = query["session"][0]
                if "date" in query:
                    state["date"] = query["date"][0]
                if "calendar" in query:
                    state["calendar"] = query["calendar"][0]
                if "ohlc" in query:
                    text = query["ohlc"][0]
                    state["ohlc"] = text if text == "bad" else json.loads(text)
            return self.send(200, b"ok\n", "text/plain")
        if url.path == "/log":
            with lock:
                body = "".join(json.dumps(e) + "\n" for e in state["log"]).encode()
            return self.send(200, body, "text/plain")
        with lock:
            state["log"].append({"at": time.monotonic() - started, "path": url.path,
                                 "target": self.path, "cookie": self.headers.get("Cookie", ""),
                                 "ex_ch": query.get("ex_ch", [""])[0]})
            mode = state["mode"]
        if url.path == "/calendar":
            with lock:
                body = state["calendar"].encode()
            return self.send(200, body, "application/json;charset=UTF-8")
        if url.path == "/stock/index.jsp":
            with lock:
                cookie = f"{COOKIE}{state['next_session']:010d}"
                state["next_session"] += 1
                state["live"].add(cookie)
            # Resetting, the service keeps no connection: each query then comes on a new one,
            # which libcurl does not try a second time.
            extra = [("Connection", "close")] if mode == "reset" else []
            return self.send(200, b"<html><body>MIS</body></html>", "text/html;charset=UTF-8",
                             [("Set-Cookie", cookie + "; Path=/stock; HttpOnly")] + extra)
        if url.path == "/stock/api/getOhlc.jsp":
            return self.send_series(query)
        if url.path != "/stock/api/getStockInfo.jsp":
            return self.send(404, b"<html>404</html>", "text/html")
        with lock:
            live = (self.headers.get("Cookie", "") in state["live"]
                    or state["session"] == "none")
        if not live or mode == "lost":
            return self.send(200, b'{"rtcode":"9999","rtmessage":"session lost"}',
                             "application/json")
        if len(query.get("ex_ch", [""])[0].split("|")) > MAX_CHANNELS:
            return self.send(414, b"<html>414 Request-URI Too Long</html>", "text/html")
        if mode == "html503":
            return self.send(503, b"<html><body>Service Unavailable</body></html>", "text/html")
        if mode == "nonjson":
            return self.send(200, b"\x00\xffnot json at all{", "application/json")
        if mode == "rtcode":
            return self.send(200, b'{"rtcode":"5001","rtmessage":"too many requests"}',
                             "application/json")
        if mode == "slow":
            time.sleep(30)
        if mode == "moved":
            return self.send(302, b"", "text/html", [("Location", "https://elsewhere.invalid/")])
        if mode == "reset":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            self.connection.close()
            return None
        if mode == "huge":
            return self.send(200, b'{"msgArray":[' + b" " * (5 * 1024 * 1024) + b"]}",
                             "application/json")
        if mode == "flood":
            return self.send(200, b'{"rtcode":"0000","msgArray":[' + b"{}," * 1300000 + b"{}]}",
                             "application/json")
        with lock:
            whole = answer(query.get("ex_ch", [""])[0])
        if mode in ("json302", "json403"):
            return self.send(int(mode[4:]), json.dumps(whole, ensure_ascii=False).encode(),
                             "application/json", [("Location", "/stock/index.jsp")])
        if mode == "empty":
            whole["msgArray"] = []
        if mode == "partial":
            kept = [e for e in whole["msgArray"] if e["c"] != "t00"]
            whole["msgArray"] = kept[:len(kept) // 2]
        with lock:
            body = json.dumps(whole, ensure_ascii=False)
        self.send(200, body.encode(), "application/json;charset=UTF-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--table", help="JSON file: a list of msgArray entries")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    if args.table:
        with open(args.table, encoding="utf-8") as f:
            for entry in json.load(f):
                state["table"][entry["c"]] = entry
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    control = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    control.daemon_threads = True
    threading.Thread(target=control.serve_forever, daemon=True).start()
    print(f"port {server.server_address[1]} control {control.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
