# shellcheck shell=bash
# Shell helpers for running the programs on a virtual display, shared by the end-to-end checks
# (tests/), the screenshots (scripts/) and the resident-size benchmark (bench/).
#
# Sourced by a bash script running with `set -euo pipefail`. It sets
#   work     a fresh folder, removed at exit;
#   pids     the processes to end at exit: a script appends those it starts (pids+=($!));
# and at exit calls `before_cleanup` when the script defines one (to end something of its own
# first), ends every process of `pids`, waits for them and removes `work`.
#
# Waits with a time limit. The command's output is discarded; it runs again every
# `wait_interval` seconds (0.1 unless the script sets it):
#   wait_until SECONDS COMMAND...  runs COMMAND until it succeeds; returns 1 once SECONDS passed
#   wait_for WHAT COMMAND...       the same for `wait_limit` seconds (60 unless the script sets
#                                  it), then fails with "timed out waiting for WHAT"
#   stopped PID                    process PID has ended
# fail MESSAGE...: prints "FAIL: MESSAGE", the windows on the display and the tail of every log in
#   `work` (and one folder down), and exits with 1; unless the script defines its own fail, before
#   or after sourcing, which wait_for and the start functions below then call.
#
# The display (no window manager runs on it):
#   start_display [SCREEN]         Xvfb on a display number it picks itself, its screen
#                                  WIDTHxHEIGHTxDEPTH (1280x1024x24 unless given); exports DISPLAY
#                                  and QT_QPA_PLATFORM=xcb, unsets WAYLAND_DISPLAY, and returns
#                                  once the X server answers
#   start_tray_host [TRAYER OPTIONS...]  trayer as the notification area (a 120x24 panel at the
#                                  bottom right unless other placement options are given); returns
#                                  once its panel is there
#   tray_panel                     the id of trayer's panel window
#   main_window PID                the id of the widest visible window of process PID (its main
#                                  window; a tray icon is smaller); fails while it has none
#   child_running PARENT PROGRAM   the pid of the child of process PARENT that runs PROGRAM (an
#                                  absolute path without symbolic links); fails while it has none
# Tools: Xvfb, xdpyinfo and xwininfo (x11-utils), xdotool, and trayer for the tray host.

work=$(mktemp -d)
pids=()

display_cleanup() {
  set +e
  declare -F before_cleanup >/dev/null && before_cleanup
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap display_cleanup EXIT

if ! declare -F fail >/dev/null; then
  fail() {
    echo "FAIL: $*" >&2
    if [[ -n ${DISPLAY:-} ]] && command -v xwininfo >/dev/null; then
      xwininfo -root -tree >"$work/windows.log" 2>&1 || true
    fi
    local log
    for log in "$work"/*.log "$work"/*/*.log; do
      [[ -s $log ]] && { echo "--- $log"; tail -n 20 "$log"; } >&2
    done
    exit 1
  }
fi

wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep "${wait_interval:-0.1}"
  done
}

wait_for() {
  local what=$1
  shift
  wait_until "${wait_limit:-60}" "$@" || fail "timed out waiting for $what"
}

stopped() { ! kill -0 "$1" 2>/dev/null; }

# shellcheck disable=SC2120 # the screen is optional
start_display() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  pids+=($!)
  wait_for "Xvfb" grep -sqx "[0-9][0-9]*" "$work/display"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  wait_for "the X server" xdpyinfo
}

tray_panel() { xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {print $1; exit}'; }
tray_host_up() { [[ -n $(tray_panel) ]]; }
# shellcheck disable=SC2120 # the placement is optional
start_tray_host() {
  local placement=(--edge bottom --align right --widthtype pixel --width 120 --height 24
    --SetDockType false --SetPartialStrut false)
  if (($# > 0)); then placement=("$@"); fi
  trayer "${placement[@]}" >"$work/trayer.log" 2>&1 &
  pids+=($!)
  wait_for "the tray host" tray_host_up
}

main_window() {
  local w width best="" best_width=0
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    width=$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')
    ((width > best_width)) && best=$w best_width=$width
  done
  [[ -n "$best" ]] && echo "$best"
}

child_running() {
  local p
  for p in $(pgrep -P "$1"); do
    [[ "$(readlink "/proc/$p/exe" 2>/dev/null)" == "$2" ]] && echo "$p" && return 0
  done
  return 1
}
