#!/usr/bin/env bash
# The README's run command end to end: scripts/run on a virtual display of our own must bring up
# the window, whose caption changes from "Test"; one wheel notch toward the user closes it, and
# then the ticker and the demo server are gone. Run twice: once writing set.ini, once beside a
# set.ini of the user's, which must stay as it is.
#
# usage: run_test.sh TWTICKER QUOTE_SIM OUTPUT_DIR
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd -P)
out=$3
limit=${TWTICKER_WAIT_SECONDS:-60} # bound of each wait below, in seconds

for tool in Xvfb trayer xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done

# The programs are copied into a tree of our own, so that its set.ini is ours alone.
tree=$out/tree
rm -rf "$tree"
mkdir -p "$tree/src/app" "$tree/tools/quote-sim"
cp "$1" "$tree/src/app/twticker"
cp "$2" "$tree/tools/quote-sim/quote-sim"
tree=$(cd "$tree" && pwd -P)
ini=$tree/src/app/set.ini

xvfb_pid="" tray_pid="" run_pid="" own_sim_pid=""
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$out/run.log" ]] && sed 's/^/  run.log: /' "$out/run.log" >&2
  exit 1
}
cleanup() {
  set +e
  [[ -n "$run_pid" ]] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid"
  # Anything of our tree still running is a leftover of a failed run.
  local p
  for p in $(tree_processes); do kill -KILL "$p"; done
  [[ -n "$own_sim_pid" ]] && kill -TERM "$own_sim_pid" 2>/dev/null && wait "$own_sim_pid"
  [[ -n "$tray_pid" ]] && kill "$tray_pid" 2>/dev/null && wait "$tray_pid"
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid"
}
trap cleanup EXIT

wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
stopped() { ! kill -0 "$1" 2>/dev/null; }

# Processes running a program of our tree, other than the demo server this test started itself.
tree_processes() {
  local exe p
  for exe in /proc/[0-9]*/exe; do
    p=${exe#/proc/}
    p=${p%/exe}
    [[ "$p" == "$own_sim_pid" ]] && continue
    [[ "$(readlink "$exe" 2>/dev/null)" == "$tree"/* ]] && echo "$p"
  done
  return 0
}
none_left() { [[ -z "$(tree_processes)" ]]; }

child_running() {
  local p
  for p in $(pgrep -P "$run_pid"); do
    [[ "$(readlink "/proc/$p/exe" 2>/dev/null)" == "$1" ]] && echo "$p" && return 0
  done
  return 1
}

main_window() {
  local w width best="" best_width=0
  for w in $(xdotool search --onlyvisible --pid "$ticker_pid" 2>/dev/null); do
    width=$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')
    ((width > best_width)) && best=$w best_width=$width
  done
  [[ -n "$best" ]] && echo "$best"
}

caption_changed() {
  caption=$(xdotool getwindowname "$window" 2>/dev/null) &&
    [[ -n "$caption" && "$caption" != "Test" ]]
}

# One run of scripts/run: window up, caption changed, picture taken, wheel notch, all gone.
# usage: run_once PICTURE [COMMAND...] (COMMAND, when given, must hold before the wheel notch)
run_once() {
  local picture=$1
  shift
  rm -f "$out/run.log"
  TWTICKER_BUILD_DIR=$tree "$repo/scripts/run" >"$out/run.log" 2>&1 &
  run_pid=$!
  wait_for "$limit" child_running "$tree/src/app/twticker" >/dev/null || fail "no ticker started"
  ticker_pid=$(child_running "$tree/src/app/twticker")
  sim_pid=$(child_running "$tree/tools/quote-sim/quote-sim") || fail "no demo server started"
  wait_for "$limit" main_window >/dev/null || fail "the window did not appear"
  window=$(main_window)
  caption=""
  wait_for "$limit" caption_changed || fail "the caption stayed \"Test\""
  echo "caption: $caption"
  import -window "$window" "$picture"
  [[ -s "$picture" ]] || fail "no screenshot in $picture"
  if (($# > 0)); then wait_for "$limit" "$@" || fail "not so before closing: $*"; fi

  xdotool mousemove --window "$window" 40 10 click 5
  wait_for "$limit" stopped "$run_pid" || fail "one wheel notch did not end the run"
  local status=0
  wait "$run_pid" || status=$?
  run_pid=""
  ((status == 0)) || fail "scripts/run ended with $status"
  stopped "$ticker_pid" || fail "the ticker is still running"
  wait_for "$limit" stopped "$sim_pid" || fail "the demo server is still running"
  wait_for "$limit" none_left || fail "left running: $(tree_processes)"
}

rm -f "$out/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
wait_for "$limit" grep -sqx "[0-9][0-9]*" "$out/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$out/display")"
unset WAYLAND_DISPLAY
trayer --edge top --align right --widthtype request --height 24 >"$out/trayer.log" 2>&1 &
tray_pid=$!
wait_for "$limit" xdotool search --classname '^trayer$' >/dev/null || fail "trayer did not start"

echo "-- without set.ini: scripts/run writes one for the demo server"
run_once "$out/run_command.png"
port=$(sed -n 's/^port //p' "$tree/quote-sim.port")
grep -qxF "Host=127.0.0.1:$port" "$ini" ||
  fail "set.ini does not point at port $port: $(cat "$ini")"
grep -qx "1=2330" "$ini" || fail "set.ini has no codes: $(cat "$ini")"
grep -qx "\[Alerts\]" "$ini" || fail "set.ini has no [Alerts] example: $(cat "$ini")"
! grep -q "set.ini \[Alerts\]" "$out/run.log" || fail "the [Alerts] example has a malformed entry"

echo "-- beside the user's set.ini: kept byte for byte"
rm -f "$out/own-sim.port"
"$tree/tools/quote-sim/quote-sim" --port 0 --seed 5 >"$out/own-sim.port" 2>"$out/own-sim.log" &
own_sim_pid=$!
wait_for "$limit" grep -sqx 'port [0-9]*' "$out/own-sim.port" ||
  fail "our own demo server did not start"
own_port=$(sed -n 's/^port //p' "$out/own-sim.port")
printf '[all]\r\n1 = 2882\r\n5=2412\r\n[Server]\r\nHost=127.0.0.1:%s\r\n' "$own_port" >"$ini"
cp "$ini" "$out/users-set.ini"
run_once "$out/run_command_user_ini.png" grep -q '"GET /q/q?s=2882 HTTP/1.0" 200' "$out/own-sim.log"
cmp -s "$ini" "$out/users-set.ini" || fail "the user's set.ini was changed"
kill -TERM "$own_sim_pid"
wait "$own_sim_pid" || fail "our own demo server did not stop cleanly"
own_sim_pid=""
echo "PASS"
