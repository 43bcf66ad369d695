#!/usr/bin/env bash
# Resident size of the running ticker beside a bare Qt window, all on Xvfb: the bare window empty
# and with one line of Chinese text (the fonts and shaping every quote line needs), the ticker
# without [Alerts], and with [Alerts] whose thresholds are reached at once, on a private session
# bus with a notification service (the fake one of the tests), and with [Holdings] (two codes on
# lines, one fetched on its own). Each program runs SETTLE seconds
# (the ticker polls the fixture server meanwhile), then its VmRSS is read.
# Usage: bench/resident_size.sh BUILD_DIR [SETTLE_SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
settle=${2:-25}
repo=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z ${TWTICKER_RSS_BUS:-} ]]; then
  exec env TWTICKER_RSS_BUS=1 dbus-run-session --config-file="$repo/tests/e2e/alerts/session.conf" \
    -- "$0" "$@"
fi

twticker=$build/src/app/twticker
bare=$build/bench/bench_bare_window
fixture_server=$build/tests/servers/e2e_fixture_server
fake_notifications=$build/tests/servers/e2e_fake_notifications
for program in "$twticker" "$bare" "$fixture_server" "$fake_notifications"; do
  [[ -x $program ]] || { echo "resident_size: $program is missing; build it first" >&2; exit 1; }
done

# shellcheck source=SCRIPTDIR/../scripts/lib/display.sh
source "$repo/scripts/lib/display.sh"
wait_limit=10

start_display
"$fixture_server" "$repo/tests/data" >"$work/port" 2>/dev/null &
pids+=($!)
"$fake_notifications" >"$work/calls.log" 2>&1 &
pids+=($!)
server_and_service_up() { [[ -s $work/port ]] && grep -q ready "$work/calls.log"; }
wait_until 10 server_and_service_up || true
port=$(head -n 1 "$work/port")

# Runs the program for the settling time and prints its VmRSS in KiB.
resident_kib() {
  "$@" >"$work/program.log" 2>&1 &
  local pid=$!
  sleep "$settle"
  local kib
  kill -0 "$pid" 2>/dev/null || { echo "resident_size: $1 ended early:" >&2; cat "$work/program.log" >&2; }
  kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$kib"
}

mkdir "$work/plain" "$work/alerts" "$work/holdings"
cp "$twticker" "$work/plain/twticker"
cp "$twticker" "$work/alerts/twticker"
cp "$twticker" "$work/holdings/twticker"
codes='[All]\n1=2330\n2=2002\n3=2330\n4=2002\n5=2330\n'
printf "${codes}[Server]\nHost=127.0.0.1:%s\n" "$port" >"$work/plain/set.ini"
printf "${codes}[Server]\nHost=127.0.0.1:%s\n[Alerts]\n2330=,500\n2002=30,\nMove=1\n" "$port" \
  >"$work/alerts/set.ini"
printf "${codes}[Server]\nHost=127.0.0.1:%s\n[Holdings]\n%s\n%s\n%s\nFeeDiscount=0.6\n" "$port" \
  '2330=2張@580;500@600' '2002=1000@30' '0050=150@145.2' >"$work/holdings/set.ini"

bare_kib=$(resident_kib "$bare")
text_kib=$(resident_kib "$bare" --text)
plain_kib=$(resident_kib "$work/plain/twticker")
alerts_kib=$(resident_kib "$work/alerts/twticker")
holdings_kib=$(resident_kib "$work/holdings/twticker")
notified=$(grep -c '|' "$work/calls.log" || true)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
printf 'bare Qt window:              %6d KiB\n' "$bare_kib"
printf 'bare window, one Big5 line:  %6d KiB  %s x\n' "$text_kib" "$(ratio "$text_kib" "$bare_kib")"
# The ticker is measured against the window with the Big5 line too: both draw the same text.
printf 'twticker without [Alerts]:   %6d KiB  %s x  (%s x the Big5 line)\n' "$plain_kib" \
  "$(ratio "$plain_kib" "$bare_kib")" "$(ratio "$plain_kib" "$text_kib")"
printf 'twticker with [Alerts]:      %6d KiB  %s x  (%s x the Big5 line; %d notifications sent)\n' \
  "$alerts_kib" "$(ratio "$alerts_kib" "$bare_kib")" "$(ratio "$alerts_kib" "$text_kib")" "$notified"
printf 'twticker with [Holdings]:    %6d KiB  %s x  (%s x the one without)\n' "$holdings_kib" \
  "$(ratio "$holdings_kib" "$bare_kib")" "$(ratio "$holdings_kib" "$plain_kib")"
