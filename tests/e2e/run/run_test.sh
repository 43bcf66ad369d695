#!/usr/bin/env bash
# The README's run command end to end: scripts/run on a virtual display of our own must bring up
# the window, whose caption changes from "Test"; one wheel notch toward the user closes it, and
# then the ticker and the demo server are gone. Run twice: once writing set.ini, once with a
# set.ini of the user's, which must stay as it is.
#
# usage: run_test.sh TWTICKER QUOTE_SIM OUTPUT_DIR
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd -P)
out=$3
limit=${TWTICKER_WAIT_SECONDS:-60} # bound of each wait below, in seconds

for tool in Xvfb xdpyinfo xwininfo trayer xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done

# The programs as built; set.ini and the server's files in our output folder, so they are ours
# alone.
ticker=$(readlink -f "$1")
sim=$(readlink -f "$2")
ini=$out/set.ini
rm -f "$ini"

# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$repo/scripts/lib/display.sh"
wait_limit=$limit
run_pid="" own_sim_pid=""
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$out/run.log" ]] && sed 's/^/  run.log: /' "$out/run.log" >&2
  exit 1
}
before_cleanup() {
  [[ -n "$run_pid" ]] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid"
  # Anything scripts/run started here and still running is a leftover of a failed run.
  local p
  for p in $(run_processes); do kill -KILL "$p"; done
  [[ -n "$own_sim_pid" ]] && kill -TERM "$own_sim_pid" 2>/dev/null && wait "$own_sim_pid"
}

# Processes running the ticker or the demo server that scripts/run started in this test: they
# carry run_mark in their environment (other tests may run the same programs meanwhile).
run_mark=$work
run_processes() {
  local exe p
  for exe in /proc/[0-9]*/exe; do
    p=${exe#/proc/}
    p=${p%/exe}
    case "$(readlink "$exe" 2>/dev/null)" in
      "$ticker" | "$sim") ;;
      *) continue ;;
    esac
    grep -qzxF "TWTICKER_RUN_TEST_MARK=$run_mark" "/proc/$p/environ" 2>/dev/null && echo "$p"
  done
  return 0
}
none_left() { [[ -z "$(run_processes)" ]]; }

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
  TWTICKER_RUN_TEST_MARK=$run_mark "$repo/scripts/run" --ticker "$ticker" --server "$sim" \
    --config "$ini" --logs "$out" >"$out/run.log" 2>&1 &
  run_pid=$!
  wait_until "$limit" child_running "$run_pid" "$ticker" || fail "no ticker started"
  ticker_pid=$(child_running "$run_pid" "$ticker")
  sim_pid=$(child_running "$run_pid" "$sim") || fail "no demo server started"
  wait_until "$limit" main_window "$ticker_pid" || fail "the window did not appear"
  window=$(main_window "$ticker_pid")
  caption=""
  wait_until "$limit" caption_changed || fail "the caption stayed \"Test\""
  echo "caption: $caption"
  import -window "$window" "$picture"
  [[ -s "$picture" ]] || fail "no screenshot in $picture"
  if (($# > 0)); then wait_until "$limit" "$@" || fail "not so before closing: $*"; fi

  xdotool mousemove --window "$window" 40 10 click 5
  wait_until "$limit" stopped "$run_pid" || fail "one wheel notch did not end the run"
  local status=0
  wait "$run_pid" || status=$?
  run_pid=""
  ((status == 0)) || fail "scripts/run ended with $status"
  stopped "$ticker_pid" || fail "the ticker is still running"
  wait_until "$limit" stopped "$sim_pid" || fail "the demo server is still running"
  wait_until "$limit" none_left || fail "left running: $(run_processes)"
}

start_display 1024x768x24
start_tray_host --edge top --align right --widthtype request --height 24

echo "-- without set.ini: scripts/run writes one for the demo server"
run_once "$out/run_command.png"
port=$(sed -n 's/^port //p' "$out/quote-sim.port")
grep -qxF "Host=127.0.0.1:$port" "$ini" ||
  fail "set.ini does not point at port $port: $(cat "$ini")"
grep -qx "1=2330" "$ini" || fail "set.ini has no codes: $(cat "$ini")"
grep -qx "\[Alerts\]" "$ini" || fail "set.ini has no [Alerts] example: $(cat "$ini")"
! grep -q "set.ini \[Alerts\]" "$out/run.log" || fail "the [Alerts] example has a malformed entry"

echo "-- beside the user's set.ini: kept byte for byte"
rm -f "$out/own-sim.port"
"$sim" --port 0 --seed 5 >"$out/own-sim.port" 2>"$out/own-sim.log" &
own_sim_pid=$!
wait_until "$limit" grep -sqx 'port [0-9]*' "$out/own-sim.port" ||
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
