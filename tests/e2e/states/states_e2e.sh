#!/usr/bin/env bash
# End-to-end check over AT-SPI of what the lines say of their state, on Xvfb: the ticker against
# quote-relay against the fake of the exchange's service, during the trial matching of a trading
# day. A code at its upper limit and one at its lower limit are said 漲停 and 跌停 to a screen
# reader; the service cut off past the stale time makes the lines say 延遲. The ticker runs under
# LANG=zh_TW.UTF-8 when its catalogues were built beside it, else in English (limit up, ...).
# Exits with 77 (skipped) where AT-SPI cannot start. Run inside dbus-run-session.
# Usage: states_e2e.sh TWTICKER QUOTE_RELAY PYTHON3 FAKE_MIS MIS_TABLE ATSPI_TOOL
set -euo pipefail

twticker=$1 relay=$2 python=$3 fake_mis=$4 mis_table=$5 atspi_tool=$6
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$(dirname "$0")/../../../scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../../lib/atspi.sh
source "$(dirname "$0")/../../lib/atspi.sh"
# shellcheck source=SCRIPTDIR/../../lib/fake_service.sh
source "$(dirname "$0")/../../lib/fake_service.sh"
atspi_or_skip
wait_limit=30

start_display
start_atspi_bus

start_fake_service "$python" "$fake_mis" "$mis_table"
control "date=20260114"

# A Wednesday at 08:45 in Taipei; stale after 2 s without a good answer.
"$relay" --upstream "http://127.0.0.1:$mis_port" --calendar-url "" --cache-dir "$work/cache" \
  --window-ms 300 --refresh-ms 200 --backoff-ms 100 --max-backoff-ms 200 --stale-ms 2000 \
  --port 0 --start-time 20260114T084500 >"$work/relay.port" 2>"$work/relay.log" &
pids+=($!)
wait_for "the relay" grep -q '^port ' "$work/relay.port"
relay_port=$(awk '/^port / {print $2; exit}' "$work/relay.port")

export HOME=$work XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$XDG_CONFIG_HOME/twticker"
printf '[All]\n1=3231\n2=2409\n3=2330\n[Display]\nColors=1\n[Server]\nHost=127.0.0.1:%s\n' \
  "$relay_port" >"$XDG_CONFIG_HOME/twticker/set.ini"
locale=$(ticker_locale "$twticker")
if [[ $locale != C ]]; then
  limit_up='漲停' limit_down='跌停' stale='延遲'
else
  limit_up='limit up' limit_down='limit down' stale='delayed'
fi
start_ticker "$locale" "$twticker"

described() { "$atspi_tool" twticker described "$@"; }
wait_for "the ticker on the accessibility bus" "$atspi_tool" twticker ready
wait_for "$limit_up and $limit_down said of lines 1 and 2" \
  described '3231 緯創' "$limit_up" '2409 友達' "$limit_down"
echo "a code at each limit: $limit_up and $limit_down said to a screen reader ($locale)"

control "mode=html503"
wait_for "$stale said of the lines" described '3231 緯創 110.0' "$stale" '2330 台積電 1065'
echo "the service cut off: the lines keep their quotes and say $stale"
