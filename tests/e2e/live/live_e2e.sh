#!/usr/bin/env bash
# End to end with live quotes: scripts/run --live on a virtual display, its relay pointed at a
# fake of the exchange's quote service. The ticker's caption must show the fake's index and its
# six lines the fake's names and prices: the same pixels as a reference window whose labels hold
# the lines written out below. One wheel notch then ends the run, relay included.
#
# usage: live_e2e.sh TWTICKER QUOTE_RELAY REFERENCE_WINDOW PYTHON3 FAKE_MIS DATA_DIR OUTPUT_DIR
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd -P)
twticker=$1 relay=$2 reference_window=$3 python=$4 fake_mis=$5 data=$6 out=$7
limit=60 # bound of each wait below, in seconds

for tool in Xvfb xdotool xwininfo import compare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done

work=$(mktemp -d)
pids=()
run_pid=""
cleanup() {
  set +e
  [[ -n "$run_pid" ]] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid"
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log "$work"/tree/*.log; do
    [[ -s $log ]] && { echo "--- $log"; tail -n 20 "$log"; } >&2
  done
  exit 1
}
wait_for() {
  local what=$1 deadline=$((SECONDS + limit))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# The lines the fake's quotes must give, written out by hand: name (three characters at most),
# two blanks, the price as five bytes show it, two blanks, the change. In the order of the
# window's labels: set.ini's 1 to 4, the query line (6488 typed in), set.ini's 5.
codes=(2330 2317 2454 2303 6488 0050)
lines=("台積電  1065  △10.00" "鴻海  201.0  ▽4.50 " "聯發科  1285  ▽5.00 " "聯電  53.00  0.00   "
  "環球晶  400.5  △2.50 " "元大台  187.6  △0.30 ")
mkdir "$work/expected"
for i in "${!codes[@]}"; do
  hex=$(printf '%s' "${lines[$i]}" | iconv -f UTF-8 -t BIG5 | od -An -tx1 | tr -d ' \n')
  printf '{"quote_line_hex": "%s"}\n' "$hex" >"$work/expected/quote_${codes[$i]}.expected.json"
done
caption_expected="漲:   100.1"

# The programs in a tree of our own, so that its set.ini is ours alone.
tree=$work/tree
mkdir -p "$tree/src/app" "$tree/tools/quote-relay"
cp "$twticker" "$tree/src/app/twticker"
cp "$relay" "$tree/tools/quote-relay/quote-relay"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for "Xvfb" grep -sqx "[0-9][0-9]*" "$work/display"
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

"$python" "$fake_mis" --table "$data/mis_table.json" >"$work/fake.port" 2>"$work/fake.log" &
pids+=($!)
wait_for "the fake quote service" grep -q '^port ' "$work/fake.port"
fake_port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/fake.port")

TWTICKER_BUILD_DIR=$tree "$repo/scripts/run" --live --upstream "http://127.0.0.1:$fake_port" \
  >"$work/run.log" 2>&1 &
run_pid=$!

main_window() {
  local w width best="" best_width=0
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    width=$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')
    ((width > best_width)) && best=$w best_width=$width
  done
  [[ -n "$best" ]] && echo "$best"
}
ticker_pid() { pgrep -P "$run_pid" -x twticker; }
wait_for "the ticker" ticker_pid
ticker=$(ticker_pid)
wait_for "the window" main_window "$ticker"
window=$(main_window "$ticker")
grep -q "Host=127.0.0.1:" "$tree/src/app/set.ini" || fail "set.ini has no host"
relay_port=$(sed -n 's/^port //p' "$tree/quote-relay.port")
grep -qx "Host=127.0.0.1:$relay_port" "$tree/src/app/set.ini" || fail "set.ini is not the relay's"

caption_is() { [[ $(xdotool getwindowname "$window") == "$caption_expected" ]]; }
wait_for "the caption '$caption_expected'" caption_is
echo "caption: $(xdotool getwindowname "$window")"

# The query line: four digits move the focus to the query button, Enter presses it.
xdotool mousemove --window "$window" 60 42 click 1
xdotool type --delay 50 6488
xdotool key Return

"$reference_window" "$work/expected" 0 100 "${codes[@]}" --colours >"$work/reference.log" 2>&1 &
reference=$!
pids+=("$reference")
wait_for "the reference window" main_window "$reference"
reference_window_id=$(main_window "$reference")
labels_match() {
  import -window "$window" -crop 442x32+0+0 +repage "$work/labels.png" &&
    import -window "$reference_window_id" -crop 442x32+0+0 +repage "$work/reference.png" &&
    [[ $(compare -metric AE "$work/labels.png" "$work/reference.png" null: 2>&1) == 0 ]]
}
wait_for "the six lines to show the fake's quotes" labels_match
mkdir -p "$out"
import -window "$window" "$out/live_window.png"
echo "lines match the reference; picture in $out/live_window.png"

xdotool mousemove --window "$window" 200 10 click 5
stopped() { ! kill -0 "$1" 2>/dev/null; }
wait_for "the run to end" stopped "$run_pid"
status=0
wait "$run_pid" || status=$?
run_pid=""
((status == 0)) || fail "scripts/run --live ended with $status"
grep -q "quote-relay: stopped" "$tree/quote-relay.log" || fail "the relay did not stop cleanly"
echo "PASS"
