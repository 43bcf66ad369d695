// quote-relay's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relay/relay.h"

namespace twticker::relay {

struct Options {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 0;
  RelayOptions relay;
  milliseconds firstAnswerWait{3000};  // how long a never-seen code's page waits for its query
  // The relay ends (exit code 0) once this long has passed with no client; zero: never.
  milliseconds idleExit{0};
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is good
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: quote-relay [--port N] [--bind ADDR] [--upstream URL] [--ca-file PATH]\n"
    "                   [--codes C1,C2,...] [--idle-exit SECONDS] [--calendar-url URL]\n"
    "                   [--cache-dir PATH]\n"
    "       quote-relay --help | --version\n"
    "  Serves the exchange's live quotes as the quote pages twticker reads: /q/q?s=CODE and\n"
    "  the market index at /, in Big5 over HTTP/1.0, and the day so far of each watched code\n"
    "  at /q/d?s=CODE (the index: /q/d?s=t00), one line per point with its time (HH:MM:SS)\n"
    "  and its price. Prints \"port N\" once it listens.\n"
    "  A listening socket passed by systemd (socket activation) is served instead of\n"
    "  --port and --bind.\n"
    "  --port N        port to listen on; 0 (the default) lets the system pick a free one\n"
    "  --bind ADDR     IPv4 address to listen on (default 127.0.0.1)\n"
    "  --upstream URL  the quote service (default https://mis.twse.com.tw)\n"
    "  --ca-file PATH  a CA certificate to trust besides the system's\n"
    "  --codes LIST    codes to watch from the start, comma-separated\n"
    "  --version       print the version and end\n"
    "  --idle-exit S   end with exit code 0 after S seconds without a client (0, the\n"
    "                  default: never)\n"
    "  --calendar-url URL  the exchange's holiday schedule (JSON; default\n"
    "                  https://openapi.twse.com.tw/v1/holidaySchedule/holidaySchedule), fetched\n"
    "                  at most once a day; empty: none, weekends are the only closed days\n"
    "  --cache-dir PATH  where the schedule and the day's record are kept (default\n"
    "                  $XDG_CACHE_HOME/quote-relay,\n"
    "                  else ~/.cache/quote-relay)\n"
    "  --start-time YYYYMMDDTHHMMSS  the relay's clock starts at this Taipei time and runs on\n"
    "                  (for tests and demonstrations)\n"
    "  Time limits, in milliseconds (for tests; the defaults are the polite ones):\n"
    "  --window-ms N (5000: at most 3 requests in any such window), --refresh-ms N (5000),\n"
    "  --off-hours-refresh-ms N (300000: before 08:30 and after 14:30 Taipei time),\n"
    "  --closed-day-refresh-ms N (1800000: on a weekend or holiday, after the first answers),\n"
    "  --stale-ms N (60000: a quote no good answer covered this long in trading hours is stale),\n"
    "  --recheck-ms N (300000: a code neither exchange knows, asked again),\n"
    "  --timeout-ms N (10000), --backoff-ms N (5000, doubling), --max-backoff-ms N (60000),\n"
    "  --expire-ms N (600000), --first-wait-ms N (3000), --blocked-backoff-ms N (600000:\n"
    "  the wait once the service seems to block the relay, doubling), --max-blocked-backoff-ms\n"
    "  N (3600000), --blocked-after-ms N (60000: resets and time-outs read as a block only\n"
    "  after going on this long)\n";

}  // namespace twticker::relay
