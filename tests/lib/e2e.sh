# Shell helpers of the checks that run the real programs: a work folder and background processes
# that go at exit, waits with a time limit, a virtual display with a tray host, and a program's
# main window. Sourced by a script running with `set -euo pipefail`; it sets `work` (a fresh
# folder) and `pids` (processes ended at exit). Before its first wait a script may set
# `wait_limit` (seconds, 60 unless set), and it may define `before_cleanup` to end something of
# its own first.

work=$(mktemp -d)
pids=()

e2e_cleanup() {
  set +e
  declare -F before_cleanup >/dev/null && before_cleanup
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap e2e_cleanup EXIT

# Says what failed, with the windows on the display and the tail of every log in the work folder
# (and one folder down).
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

# Runs the command until it succeeds, for at most `wait_limit` seconds; then fails.
wait_for() {
  local what=$1 deadline=$((SECONDS + ${wait_limit:-60}))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}

stopped() { ! kill -0 "$1" 2>/dev/null; }

# Xvfb on a display number it picks itself; DISPLAY and Qt's platform point at it.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for "Xvfb" grep -sqx "[0-9][0-9]*" "$work/display"
  export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  wait_for "the X server" xdpyinfo
}

# trayer as the notification area, at the bottom right; no window manager runs.
tray_panel() { xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {print $1; exit}'; }
tray_host_up() { [[ -n $(tray_panel) ]]; }
start_tray_host() {
  trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 \
    --SetDockType false --SetPartialStrut false >"$work/trayer.log" 2>&1 &
  pids+=($!)
  wait_for "the tray host" tray_host_up
}

# The widest visible window of process $1, its main window; fails while it has none.
main_window() {
  local w width best="" best_width=0
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    width=$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')
    ((width > best_width)) && best=$w best_width=$width
  done
  [[ -n "$best" ]] && echo "$best"
}
