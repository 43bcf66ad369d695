#!/usr/bin/env bash
# End to end with live quotes: scripts/run --live on a virtual display, its relay pointed at a
# fake of the exchange's quote service. The ticker's caption must show the fake's index and its
# six lines the fake's names and prices: the same pixels as a reference window whose labels hold
# the lines written out in tests/lib/live_lines.sh. One wheel notch then ends the run, relay
# included.
#
# usage: live_e2e.sh TWTICKER QUOTE_RELAY REFERENCE_WINDOW PYTHON3 FAKE_MIS DATA_DIR OUTPUT_DIR
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd -P)
twticker=$1 relay=$2 reference_window=$3 python=$4 fake_mis=$5 data=$6 out=$7

for tool in Xvfb xdotool xwininfo import compare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done

# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$repo/scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../../lib/live_lines.sh
source "$repo/tests/lib/live_lines.sh"
wait_limit=60
run_pid=""
before_cleanup() { [[ -n "$run_pid" ]] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid"; }

start_display

"$python" "$fake_mis" --table "$data/mis_table.json" >"$work/fake.port" 2>"$work/fake.log" &
pids+=($!)
wait_for "the fake quote service" grep -q '^port ' "$work/fake.port"
fake_port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/fake.port")

# The programs as built; set.ini and the relay's files in our work folder, so they are ours alone.
"$repo/scripts/run" --ticker "$twticker" --server "$relay" --config "$work/set.ini" --logs "$work" \
  --live --upstream "http://127.0.0.1:$fake_port" \
  --calendar-url "http://127.0.0.1:$fake_port/calendar" --cache-dir "$work/cache" \
  >"$work/run.log" 2>&1 &
run_pid=$!

ticker_pid() { pgrep -P "$run_pid" -x twticker; }
wait_for "the ticker" ticker_pid
ticker=$(ticker_pid)
wait_for "the window" main_window "$ticker"
window=$(main_window "$ticker")
grep -q "Host=127.0.0.1:" "$work/set.ini" || fail "set.ini has no host"
relay_port=$(sed -n 's/^port //p' "$work/quote-relay.port")
grep -qx "Host=127.0.0.1:$relay_port" "$work/set.ini" || fail "set.ini is not the relay's"

caption_is() { [[ $(xdotool getwindowname "$window") == "$live_caption" ]]; }
wait_for "the caption '$live_caption'" caption_is
echo "caption: $(xdotool getwindowname "$window")"

query_live_code "$window"
start_live_reference "$reference_window"
wait_for "the six lines to show the fake's quotes" live_lines_match "$window"
mkdir -p "$out"
import -window "$window" "$out/live_window.png"
echo "lines match the reference; picture in $out/live_window.png"

xdotool mousemove --window "$window" 200 10 click 5
wait_for "the run to end" stopped "$run_pid"
status=0
wait "$run_pid" || status=$?
run_pid=""
((status == 0)) || fail "scripts/run --live ended with $status"
grep -q "quote-relay: stopped" "$work/quote-relay.log" || fail "the relay did not stop cleanly"
echo "PASS"
