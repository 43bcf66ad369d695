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
  /control?lose=1                forgets every session so far, as the service does now and then
  /control?date=YYYYMMDD         the quote date "d" of every entry (default: today in Taipei)
  /control?calendar=TEXT         what /calendar serves (default: a list without this year's days)
  /calendar                      the exchange's holiday schedule, for the relay's --calendar-url
  /stock/api/getOhlc.jsp         the index's minute series of the day (ex=tse&ch=t00.tw only): an
                                 object whose "ohlcArray" lists {"t": "HHMM", "c": value,
                                 "s": the minute's amount}
  /control?ohlc=JSON             sets that list (default: none); ohlc=bad serves text that is no
                                 JSON
A query without the cookie of a live session is answered with rtcode "9999"; one for more than
fifty codes (101 channels with the index) with 414, as the service refuses long URLs.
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
         "date": None, "ohlc": [],
         "calendar": '[{"Name":"中華民國開國紀念日","Date":"0010101","Weekday":"一"}]'}


def quote_date():
    """The service's quote date: the one set, else today in Taipei (UTC+8)."""
    if state["date"]:
        return state["date"]
    return (datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=8)).strftime("%Y%m%d")
started = time.monotonic()


def made_up(code):
    price = 10 + int(code) % 900
    return {"c": code, "ex": "tse", "n": "測" + code, "z": f"{price}.0000", "y": f"{price}.0000",
            "u": f"{price * 1.1:.4f}", "w": f"{price * 0.9:.4f}", "t": "10:15:00", "d": "20260115",
            "b": f"{price}.0000_", "a": f"{price + 1}.0000_"}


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
        entry = entry_for(exchange, rest.removesuffix(".tw"))
        if entry is not None:
            entries.append(dict(entry, d=quote_date()))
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
                if "lose" in query:
                    state["live"].clear()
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
            live = self.headers.get("Cookie", "") in state["live"]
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
