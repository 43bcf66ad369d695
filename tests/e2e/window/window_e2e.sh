#!/usr/bin/env bash
# End-to-end checks of the real twticker under Xvfb, with trayer as the tray host and a fixture
# quote server on 127.0.0.1: the window at its place with the caption from the home page, the
# labels filled from the quote pages (compared pixel by pixel with a reference window), minimise
# to the tray and back by a double click, a wheel notch that ends the program with exit code 0,
# and a window destroyed while its program runs on, whose icon leaves the tray with it.
# Usage: window_e2e.sh TWTICKER FIXTURE_SERVER REFERENCE_WINDOW ICONIFY_STAND_IN WINDOW_GOES
#                      DATA_DIR ARTIFACTS
set -euo pipefail

twticker=$1 fixture_server=$2 reference_window=$3 iconify_stand_in=$4 window_goes=$5 data=$6
artifacts=$7
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$(dirname "$0")/../../../scripts/lib/display.sh"
wait_limit=20

hex() { printf '0x%x' "$1"; }
window_info() { xwininfo -id "$1" 2>/dev/null; }
is_viewable() { window_info "$1" | grep -q 'Map State: IsViewable'; }
is_unmapped() { window_info "$1" | grep -q 'Map State: IsUnMapped'; }
has_focus() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
caption_is() { [[ $(xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null) == "_NET_WM_NAME = \"$2\"" ]]; }

# The top-level window of process $1 that is wider than an icon.
main_window_of() {
  local w
  for w in $(xdotool search --pid "$1" 2>/dev/null); do
    if xwininfo -root -children | grep -q "^ *$(hex "$w") " &&
      [[ $(window_info "$w" | awk '/Width:/ {print $2}') -gt 100 ]]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
found_main_window() { main_window_of "$1" >"$work/$2.id" && [[ -s $work/$2.id ]]; }

# The icon that twticker put into trayer's panel.
tray_icon() { xwininfo -id "$(tray_panel)" -tree | awk '/\("twticker" "twticker"\)/ {print $1; exit}'; }
# The icon in trayer's panel of the program named $1.
icon_of() {
  xwininfo -id "$(tray_panel)" -tree | awk -v class="(\"$1\"" 'index($0, class) {print $1; exit}'
}
has_icon_of() { [[ -n $(icon_of "$1") ]]; }
lost_icon_of() { [[ -n $(tray_panel) && -z $(icon_of "$1") ]]; }
icon_in_tray() { [[ -n $(tray_icon) ]]; }
no_icon_in_tray() { [[ -n $(tray_panel) && -z $(tray_icon) ]]; }

# The label rows (y 0 to 31) of two windows are the same, pixel for pixel.
labels_match() {
  import -window "$1" -crop 442x32+0+0 +repage "$work/labels.png" &&
    import -window "$2" -crop 442x32+0+0 +repage "$work/reference.png" &&
    [[ $(compare -metric AE "$work/labels.png" "$work/reference.png" null: 2>&1) == 0 ]]
}

mkdir -p "$artifacts"

# The display, a stand-in for the window manager's iconify, the tray host.
start_display
"$iconify_stand_in" >"$work/iconify.log" 2>&1 &
pids+=($!)
wait_for "the iconify stand-in" grep -q '^ready' "$work/iconify.log"
start_tray_host

# The quote server, and the program beside its set.ini, started from another folder.
"$fixture_server" "$data" >"$work/port" 2>"$work/server.log" &
pids+=($!)
wait_for "the quote server" test -s "$work/port"
mkdir "$work/bin"
cp "$twticker" "$work/bin/twticker"
printf '[All]\n1=2330\n2=2002\n3=2330\n4=2002\n5=2002\n[Server]\nHost=127.0.0.1:%s\n' \
  "$(head -n 1 "$work/port")" >"$work/bin/set.ini"
(cd / && exec "$work/bin/twticker") >"$work/twticker.log" 2>&1 &
program=$!
pids+=("$program")

# The window at its place, with the focus, and the caption from the home page.
wait_for "the window" found_main_window "$program" main
window=$(head -n 1 "$work/main.id")
wait_for "the window on screen" is_viewable "$window"
info=$(window_info "$window")
for expected in 'Absolute upper-left X:  400' 'Absolute upper-left Y:  688' 'Width: 442' \
  'Height: 62'; do
  grep -q "$expected" <<<"$info" || fail "window geometry: no '$expected' in: $info"
done
wait_for "the first focus" has_focus "$window"
index=$(sed -n 's/.*"index_text": "\(.*\)".*/\1/p' "$data/home.expected.json")
wait_for "the caption '$index'" caption_is "$window" "$index"
echo "window at 400,688, 442x62, caption '$index'"

# Minimise: the program withdraws the window into the tray. Single and right clicks on the icon
# leave it there; a double click brings it back at its place, in front.
wait_for "the tray icon" icon_in_tray
icon=$(tray_icon)
xdotool windowminimize "$window"
wait_for "the window to leave the screen" is_unmapped "$window"
wait_for "the window withdrawn" grep -q "^withdrawn $(hex "$window")" "$work/iconify.log"
xdotool mousemove --window "$icon" 11 11 click 1
sleep 0.6 # longer than a double click; nothing may happen meanwhile
xdotool mousemove --window "$icon" 11 11 click 3
sleep 0.6
is_unmapped "$window" || fail "a single or right click on the tray icon restored the window"
xdotool mousemove --window "$icon" 11 11 click --repeat 2 --delay 100 1
wait_for "the window back on screen" is_viewable "$window"
grep -q 'Absolute upper-left X:  400' <<<"$(window_info "$window")" || fail "restored elsewhere"
grep -q 'Absolute upper-left Y:  688' <<<"$(window_info "$window")" || fail "restored elsewhere"
wait_for "the restored window in front" has_focus "$window"
echo "minimised into the tray and restored by a double click"

# A code typed into the field moves the focus to Query after four digits; Enter presses it.
xdotool mousemove --window "$window" 60 42 click 1
xdotool type --delay 50 2330
xdotool key Return

# Every quote label shows the line its fixture page yields: the same pixels as a reference window
# whose labels hold the expected lines.
"$reference_window" "$data" 0 100 2330 2002 2330 2002 2330 2002 >"$work/reference.log" 2>&1 &
reference=$!
pids+=("$reference")
wait_for "the reference window" found_main_window "$reference" reference
reference_id=$(head -n 1 "$work/reference.id")
wait_for "the reference on screen" is_viewable "$reference_id"
wait_for "the labels to show the quote lines" labels_match "$window" "$reference_id"
import -window "$window" "$artifacts/window.png"
import -window root -crop 900x420+380+620 +repage "$artifacts/screen.png"
kill "$reference"
wait "$reference" 2>/dev/null || true
echo "labels filled; screenshot in $artifacts/window.png"

# One wheel notch toward the user ends the program, with exit code 0, and takes the icon away.
xdotool mousemove --window "$window" 200 10 click 5
wait_for "the program to end" bash -c "! kill -0 $program 2>/dev/null"
status=0
wait "$program" || status=$?
[[ $status -eq 0 ]] || fail "exit code $status"
wait_for "the tray icon to go" no_icon_in_tray
echo "a wheel notch ended the program with exit code 0; the icon left the tray"

# The icon goes with the window, not only with the process: a window destroyed while its program
# runs on takes its icon out of the tray at once.
goes=$(basename "$window_goes")
mkfifo "$work/goes.in"
"$window_goes" <"$work/goes.in" >"$work/goes.log" 2>&1 &
goes_pid=$!
pids+=("$goes_pid")
exec 4>"$work/goes.in"
wait_for "the second window" grep -q '^window up' "$work/goes.log"
wait_for "the second window's tray icon" has_icon_of "$goes"
echo destroy >&4
wait_for "the second window destroyed" grep -q '^window destroyed' "$work/goes.log"
wait_for "its icon to leave the tray" lost_icon_of "$goes"
kill -0 "$goes_pid" 2>/dev/null || fail "the program ended with its window"
exec 4>&-
wait_for "the second program to end" bash -c "! kill -0 $goes_pid 2>/dev/null"
echo "a window destroyed while its program ran on took its icon out of the tray"
