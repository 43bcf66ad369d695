#!/usr/bin/env bash
# End-to-end check of the day chart under Xvfb against quote-sim: the pointer resting on a quote
# line opens the popup, which asks the site for the line's day record and draws it in the rising
# or the falling colour (Colors=1). The popup's picture is kept in ARTIFACTS/day_chart.png.
# Usage: chart_e2e.sh TWTICKER QUOTE_SIM ARTIFACTS
set -euo pipefail

twticker=$1 sim=$2 artifacts=$3
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$(dirname "$0")/../../../scripts/lib/display.sh"
wait_limit=20

mkdir -p "$artifacts"
start_display 1024x768x24
start_tray_host

# The demo site, with a fast walk so that the day has grown a while when the popup opens.
"$sim" --seed 35 --step-ms 20 >"$work/port" 2>"$work/sim.log" &
pids+=($!)
wait_for "quote-sim" grep -q '^port ' "$work/port"
port=$(awk '/^port / {print $2}' "$work/port")
printf '[All]\n1=2330\n2=2317\n[Display]\nColors=1\n[Server]\nHost=127.0.0.1:%s\n' "$port" \
  >"$work/set.ini"
"$twticker" --config "$work/set.ini" >"$work/twticker.log" 2>&1 &
program=$!
pids+=("$program")

window=""
found_window() { window=$(main_window "$program") && [[ -n "$window" ]]; }
wait_for "the window" found_window
line_in() { grep -q '"GET /q/q?s=2330 HTTP/1.0" 200' "$work/sim.log"; }
wait_for "slot 1's quote" line_in

# The pointer rests on slot 1 (x 0-119, y 1-15 of the window).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 30)) $((Y + 6))
popup=""
popup_open() {
  popup=$(xdotool search --all --onlyvisible --pid "$program" --name '^Day chart$' 2>/dev/null | head -n 1) &&
    [[ -n "$popup" ]]
}
wait_for "the day chart's popup" popup_open
record_asked() { grep -q '"GET /q/d?s=2330 HTTP/1.0" 200' "$work/sim.log"; }
wait_for "the day record of 2330" record_asked

# The chart drawn: the area above or below yesterday's close in its colour, a tint of the rising
# red or of the falling green (a grey picture has neither).
tinted_pixels() {
  convert "$artifacts/day_chart.png" -depth 8 txt:- |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' |
    awk '($1 > $2 + 40 && $1 > $3 + 40) || ($2 > $1 + 25 && $2 > $3 + 25) {n++} END {print n + 0}'
}
chart_drawn() {
  import -window "$popup" "$artifacts/day_chart.png" 2>/dev/null && (($(tinted_pixels) > 20))
}
wait_for "the chart in its colours" chart_drawn

# Leaving the line closes the popup.
xdotool mousemove $((X + 30)) $((Y + 300))
popup_closed() { ! xdotool search --all --onlyvisible --pid "$program" --name '^Day chart$' >/dev/null 2>&1; }
wait_for "the popup to close" popup_closed
echo "chart_e2e: the popup opened, asked for the record and drew it ($artifacts/day_chart.png)"
