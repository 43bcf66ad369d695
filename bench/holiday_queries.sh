#!/usr/bin/env bash
# quote-relay's queries to the exchange's service in an hour of a holiday, against the fake of the
# service whose holiday schedule lists the day. The relay's clock starts on that day in trading
# hours (--start-time); the closed day's refresh (30 minutes) and the run are both divided by
# SCALE, so that an hour passes in 3600/SCALE seconds. Prints the queries and the hour's count.
#
# usage: bench/holiday_queries.sh [BUILD_DIR] [SCALE] [CODES]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
scale=${2:-100}
codes=${3:-2330,2317,2303,3231,2409}
relay=$build/src/relay/quote-relay
python=/usr/bin/python3
[[ -x $python ]] || python=python3
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT

"$python" "$repo/tests/servers/fake_mis.py" --table "$repo/tests/data/mis_table.json" \
  >"$work/fake.port" 2>"$work/fake.log" &
pids+=($!)
until grep -q '^port ' "$work/fake.port"; do sleep 0.1; done
fake=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/fake.port")
control=$(sed -n 's/.* control \([0-9]*\)$/\1/p' "$work/fake.port")
# 2026-01-14 (the Republic's 115) listed as a holiday; the service's quote date the day before.
schedule='%5B%7B%22Name%22%3A%22x%22%2C%22Date%22%3A%221150114%22%7D%5D'
curl -s "http://127.0.0.1:$control/control?calendar=$schedule&date=20260113" >/dev/null

refresh=$((1800000 / scale))
hour=$((3600 * 1000 / scale))
"$relay" --port 0 --upstream "http://127.0.0.1:$fake" --codes "$codes" \
  --calendar-url "http://127.0.0.1:$control/calendar" --cache-dir "$work/cache" \
  --start-time 20260114T102000 --closed-day-refresh-ms "$refresh" \
  >"$work/relay.port" 2>"$work/relay.log" &
pids+=($!)
until grep -q '^port ' "$work/relay.port"; do sleep 0.1; done
sleep "$(awk -v ms="$hour" 'BEGIN { printf "%.3f", ms / 1000 + 1 }')"

curl -s "http://127.0.0.1:$control/log" >"$work/requests"
echo "scale 1:$scale, one hour = $((hour / 1000)) s; closed day's refresh $refresh ms"
# The hour from the first query on (its first answers included).
grep getStockInfo "$work/requests" | "$python" -c '
import json, sys
scale, hour = '"$scale"', '"$hour"' / 1000
times = [json.loads(line)["at"] for line in sys.stdin]
for t in times:
    print("  query at %.1f s (scaled: minute %.1f after the first)" % (t, (t - times[0]) * scale / 60))
within = [t for t in times if t - times[0] < hour]
print("queries to the service in the first hour of a holiday: %d" % len(within))'
grep -E "closed day|holiday" "$work/relay.log" | sed 's/^/  relay: /'
