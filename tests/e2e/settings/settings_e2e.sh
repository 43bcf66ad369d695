#!/usr/bin/env bash
# End-to-end check of the settings window over AT-SPI, on Xvfb with trayer as the tray host and
# the fixture quote server: the settings opened from the tray menu, a code typed into field 3
# shows its stock's name, OK writes it into the user's set.ini with its comments intact and
# line 3 shows the new stock at its next tick; an editor's rename-over-save of set.ini changes
# line 1 within a tick; a read-only configuration folder gives the message and changes nothing.
# Exits with 77 (skipped) where AT-SPI cannot start. Run inside dbus-run-session.
# Usage: settings_e2e.sh TWTICKER FIXTURE_SERVER DATA_DIR ATSPI_TOOL ARTIFACTS
set -euo pipefail

twticker=$1 fixture_server=$2 data=$3 atspi_tool=$4 artifacts=$5
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$(dirname "$0")/../../../scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../../lib/atspi.sh
source "$(dirname "$0")/../../lib/atspi.sh"
atspi_or_skip
wait_limit=30
mkdir -p "$artifacts"
read_only=""
before_cleanup() { [[ -z $read_only ]] || umount "$read_only"; }

start_display
start_atspi_bus
start_tray_host

"$fixture_server" "$data" >"$work/port" 2>"$work/server.log" &
pids+=($!)
wait_for "the quote server" test -s "$work/port"
host="127.0.0.1:$(head -n 1 "$work/port")"

export HOME=$work XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
folder=$XDG_CONFIG_HOME/twticker
ini=$folder/set.ini
mkdir -p "$folder" "$work/bin"
printf '; my stocks\r\n[All]\r\n1=2330\r\n2=2330\r\n; the third line\r\n3=2330\r\n\r\n[Server]\r\nHost=%s\r\n[Mine]\r\nKeep=1\r\n' \
  "$host" >"$ini"
cp "$twticker" "$work/bin/twticker"
(cd / && exec "$work/bin/twticker") >"$work/ticker.log" 2>&1 &
pids+=($!)

atspi() { "$atspi_tool" twticker "$@"; }
steel_lines() { atspi count-text '中鋼'; }
steel_lines_are() { [[ $(steel_lines) -eq $1 ]]; }
wait_for "the ticker on the accessibility bus" atspi ready
wait_for "the first quote lines" atspi has-text '台積電'
[[ $(steel_lines) -eq 0 ]] || fail "中鋼 shown before any setting asked for it"

# The tray menu: a right click on the ticker's icon in trayer's panel, then "Settings…". The
# ticker copied away from its catalogues speaks English whatever the locale.
tray_icon() { xwininfo -root -tree | awk '/"twticker": \("twticker" "twticker"\)  22x22/ {print $1; exit}'; }
# The popup menu: a top-level window of the ticker's class named after the program (the main
# window bears the caption; the tray icon lies inside trayer's panel).
tray_icon_there() { [[ -n $(tray_icon) ]]; }
menu_window() { xwininfo -root -children | awk '/"twticker": \("twticker" "twticker"\)/ {print $1; exit}'; }
menu_shown() { [[ -n $(menu_window) ]] && xwininfo -id "$(menu_window)" | grep -q 'IsViewable'; }
open_settings() {
  wait_for "the tray icon" tray_icon_there
  xdotool mousemove --window "$(tray_icon)" 11 11 click 3
  # The tray's popup menu is not in the accessibility tree: its second item by the keyboard.
  wait_for "the tray menu" menu_shown
  xdotool key --delay 100 Down Down Return
  wait_for "the settings window" atspi text 'Code 3'
}
type_code() {
  wait_for "the focus in $1" atspi focus "$1"
  xdotool key --delay 50 ctrl+a
  xdotool type --delay 50 "$2"
}
name_shown() { [[ $(atspi text "$1") == "$2"* ]]; }

open_settings
settings_window() { xdotool search --name '^Settings$' | head -n 1; }
shot() { import -window "$(settings_window)" "$artifacts/settings-$1.png"; }
type_code 'Code 3' 2002
wait_for "中鋼 beside field 3" name_shown 'Name 3' '中鋼'
shot filled
atspi press OK || fail "no OK button"
wait_for "3=2002 in set.ini" grep -q $'^3=2002\r$' "$ini"
expected=$(printf '; my stocks\r\n[All]\r\n1=2330\r\n2=2330\r\n; the third line\r\n3=2002\r\n\r\n[Server]\r\nHost=%s\r\n[Mine]\r\nKeep=1\r\n' "$host")
[[ $(cat "$ini") == "$expected" ]] || fail "set.ini after OK: $(cat -A "$ini")"
wait_for "line 3 showing 中鋼 at its next tick" steel_lines_are 1
echo "field 3 typed, its name shown, set.ini written with its comments, line 3 re-pointed"

# An editor's save: a new file renamed over set.ini.
sed 's/^1=2330/1=2002/' "$ini" >"$folder/.set.ini.swp"
mv "$folder/.set.ini.swp" "$ini"
wait_for "line 1 showing 中鋼 within a tick" steel_lines_are 2
echo "an editor's rename-over-save changed line 1 within a tick"

# A read-only configuration folder: as root, mode bits do not stop a write, so the folder is
# mounted read-only on itself.
if [[ $(id -u) -eq 0 ]]; then
  mount --bind "$folder" "$folder" || skip "the read-only folder step needs a bind mount as root"
  read_only=$folder
  mount -o remount,bind,ro "$folder" || skip "the read-only folder step needs a read-only mount"
else
  chmod a-w "$folder"
fi
before=$(cat "$ini")
open_settings
type_code 'Code 2' 1101
atspi press OK || fail "no OK button"
not_saved() { [[ $(atspi text 'Save problem') == 'Not saved:'*'Read-only file system'* ]]; }
wait_for "the reason the save failed" not_saved
shot refused-save
[[ $(cat "$ini") == "$before" ]] || fail "set.ini changed although the folder is read-only"
atspi press Cancel || fail "no Cancel button"
# Past line 2's next tick (20.1 s): it still polls 2330, so the settings in force are the old ones.
sleep 21
tsmc_lines=$(atspi count-text '台積電')
[[ $(steel_lines) -eq 2 && $tsmc_lines -eq 1 ]] ||
  fail "the settings in force changed: $(steel_lines) lines of 中鋼, $tsmc_lines of 台積電"
echo "a read-only configuration folder: the reason shown, set.ini and the settings unchanged"
