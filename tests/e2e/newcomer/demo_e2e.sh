#!/usr/bin/env bash
# A newcomer's first minutes with the demo, end to end over AT-SPI on Xvfb: an unknown code, an
# empty one and an empty query press against quote-sim read as words on every line and in every
# tooltip, never as the page's markup; scripts/run's set.ini saved in the settings window survives
# the next scripts/run, and the changed line shows its new stock within 2 s of OK.
# Exits with 77 (skipped) where AT-SPI cannot start. Run inside dbus-run-session.
# Usage: demo_e2e.sh TWTICKER QUOTE_SIM ATSPI_TOOL
set -euo pipefail

twticker=$(readlink -f "$1") sim=$(readlink -f "$2") atspi_tool=$3
repo=$(cd "$(dirname "$0")/../../.." && pwd -P)
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$repo/scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../../lib/atspi.sh
source "$repo/tests/lib/atspi.sh"
atspi_or_skip
for tool in xdotool xwininfo; do command -v "$tool" >/dev/null || skip "$tool is missing"; done
wait_limit=30
run_pid=""
before_cleanup() { [[ -z $run_pid ]] || { kill -TERM "$run_pid" && wait "$run_pid"; }; }

start_display
start_atspi_bus
export HOME=$work XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C LC_ALL=C
mkdir -p "$XDG_CONFIG_HOME"

atspi() { "$atspi_tool" twticker "$@"; }
requests_of() { grep -c "\"GET /q/q?s=$1 HTTP/1.0\" 200" "$2" || true; }

echo "-- an unknown code, an empty one and an empty query against the demo server"
"$sim" --port 0 >"$work/sim.port" 2>"$work/sim.log" &
pids+=($!)
wait_for "the demo server" grep -q '^port ' "$work/sim.port"
port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/sim.port")
printf '[All]\n1=9999\n2=\n3=2330\n4=ABCDEFGH\n5=12345\n[Server]\nHost=127.0.0.1:%s\n' "$port" \
  >"$work/odd.ini"
"$twticker" --config "$work/odd.ini" >"$work/ticker.log" 2>&1 &
ticker=$!
pids+=("$ticker")
wait_for "the ticker on the accessibility bus" atspi ready
wait_for "line 1 saying 9999 查無" atspi has-text '9999  查無'
wait_for "the quote of 2330" atspi has-text '台積電'
atspi press '查詢' || fail "no Query button"
# Slot 2's empty code and the empty query: two fetches of "s=" at least.
empty_twice() { (($(requests_of '' "$work/sim.log") >= 2)); }
wait_for "the empty code asked for twice" empty_twice
wait_for "the long code's words" atspi has-text 'ABCDEF  查無'
wait_for "the five-digit code's words" atspi has-text '12345   查無'
atspi labels >"$work/labels.txt"
cat "$work/labels.txt"
if grep -n -e '<' -e '>' -e 'ead' -e 'quiv' "$work/labels.txt"; then
  fail "markup on a line or in a tooltip"
fi
grep -qP '^9999  查無\s*\t9999 查無$' "$work/labels.txt" ||
  fail "line 1 or its tooltip does not name 9999"
grep -qP '^ABCDEF  查無\s*\tABCDEFGH ABCDEF 查無$' "$work/labels.txt" ||
  fail "the long code's tooltip does not name it"
kill -TERM "$ticker"
wait_for "the ticker to end" stopped "$ticker"
echo "no markup on any line or tooltip; the tooltips name their codes"

echo "-- a save in the settings window survives the next scripts/run"
ini=$work/demo/set.ini
mkdir -p "$work/demo"
# Processes scripts/run started here: they carry this mark in their environment.
run_mark=$work
run_once() {
  TWTICKER_RUN_TEST_MARK=$run_mark "$repo/scripts/run" --ticker "$twticker" --server "$sim" \
    --config "$ini" --logs "$work/run$1" >"$work/run$1.log" 2>&1 &
  run_pid=$!
  wait_for "scripts/run's ticker" child_running "$run_pid" "$twticker"
  run_ticker=$(child_running "$run_pid" "$twticker")
  wait_for "the ticker on the accessibility bus" atspi ready
}
end_run() {
  xdotool mousemove --window "$(main_window "$run_ticker")" 200 10 click 5
  wait_for "scripts/run to end" stopped "$run_pid"
  wait "$run_pid" || fail "scripts/run ended with $?"
  run_pid=""
}
run_once 1
wait_for "the demo's line 1" atspi has-text '台積電  '
grep -q '^3=2454$' "$ini" || fail "the demo's set.ini: $(cat "$ini")"
window=$(main_window "$run_ticker")
xdotool mousemove --window "$window" 200 10 click 3
xdotool key --delay 150 Down Return
wait_for "the settings window" atspi text 'Code 3'
wait_for "the focus in Code 3" atspi focus 'Code 3'
xdotool key --delay 50 ctrl+a
xdotool type --delay 50 2002
wait_for "中鋼 beside field 3" atspi has-text '中鋼'
atspi press OK || fail "no OK button"
saved_at=$(date +%s%N)
steel_line() { atspi has-text '中鋼  '; }
wait_until 10 steel_line || fail "line 3 never showed 中鋼"
elapsed=$((($(date +%s%N) - saved_at) / 1000000))
echo "line 3 showed 中鋼 ${elapsed} ms after OK"
((elapsed <= 2000)) || fail "the changed line took ${elapsed} ms (more than 2 s)"
wait_for "3=2002 in set.ini" grep -q '^3=2002$' "$ini"
end_run
first_port=$(sed -n 's/^port //p' "$work/run1/quote-sim.port")

run_once 2
second_port=$(sed -n 's/^port //p' "$work/run2/quote-sim.port")
grep -q '^3=2002$' "$ini" || fail "the second scripts/run lost the saved code: $(cat "$ini")"
grep -qx "Host=127.0.0.1:$second_port" "$ini" || fail "Host not at the new demo server: $(cat "$ini")"
grep -q "the rest of it is as you saved it" "$work/run2.log" || fail "scripts/run did not say so"
[[ $first_port != "$second_port" ]] || echo "(the demo server got the same port again)"
wait_for "line 3 showing 中鋼 from the new demo server" steel_line
end_run
echo "PASS"
