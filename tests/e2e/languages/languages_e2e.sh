#!/usr/bin/env bash
# End-to-end check over AT-SPI of the ticker's two languages, on Xvfb with trayer as the tray
# host and the fixture quote server: under LANG=zh_TW.UTF-8 and under LANG=C the tray menu, the
# code field's name and the settings window speak the one language, while the window's own texts
# (查詢, Close) stay as they are. The Chinese pass runs the ticker installed from BUILD_DIR into a
# temporary prefix, which finds its catalogues in the installation; the English one the ticker of
# the build tree. Skipped (exit code 77) when the build has no catalogues or where AT-SPI cannot
# start. Run inside dbus-run-session.
# Usage: languages_e2e.sh BUILD_DIR TWTICKER FIXTURE_SERVER DATA_DIR ATSPI_TOOL ARTIFACTS
set -euo pipefail

build=$1 built_ticker=$2 fixture_server=$3 data=$4 atspi_tool=$5 artifacts=$6
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$(dirname "$0")/../../../scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../../lib/atspi.sh
source "$(dirname "$0")/../../lib/atspi.sh"
atspi_or_skip
[[ -f $(dirname "$built_ticker")/translations/twticker_zh_TW.qm ]] ||
  skip "the ticker was built without its catalogues (Qt's LinguistTools)"
wait_limit=30
mkdir -p "$artifacts"

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install"
[[ -f $work/prefix/share/twticker/translations/twticker_zh_TW.qm ]] || fail "no catalogue installed"

start_display
start_atspi_bus
start_tray_host

"$fixture_server" "$data" >"$work/port" 2>"$work/server.log" &
pids+=($!)
wait_for "the quote server" test -s "$work/port"
host="127.0.0.1:$(head -n 1 "$work/port")"

export HOME=$work XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$XDG_CONFIG_HOME/twticker"
printf '[All]\n1=2330\n2=2002\n[Server]\nHost=%s\n' "$host" >"$XDG_CONFIG_HOME/twticker/set.ini"

atspi() { "$atspi_tool" twticker "$@"; }
tray_icon() { xwininfo -root -tree | awk '/"twticker": \("twticker" "twticker"\)  22x22/ {print $1; exit}'; }
tray_icon_there() { [[ -n $(tray_icon) ]]; }
menu_window() { xwininfo -root -children | awk '/"twticker": \("twticker" "twticker"\)/ {print $1; exit}'; }
menu_shown() { [[ -n $(menu_window) ]] && xwininfo -id "$(menu_window)" | grep -q 'IsViewable'; }
open_tray_menu() {
  wait_for "the tray icon" tray_icon_there
  xdotool mousemove --window "$(tray_icon)" 11 11 click 3
  wait_for "the tray menu" menu_shown
}
text_is() { [[ $(atspi text "$1") == "$2" ]]; }

# speak TWTICKER LOCALE NAME... : TWTICKER under LANG=LOCALE; the tray menu's items read as the
# keyboard walks them must be the NAMEs, in order.
speak() {
  local twticker=$1 locale=$2
  shift 2
  local items=("$@")
  (
    unset LANGUAGE LC_ALL LC_MESSAGES
    export LANG=$locale
    exec "$twticker"
  ) >"$work/ticker-$locale.log" 2>&1 &
  ticker=$!
  pids+=("$ticker")
  wait_for "the ticker on the accessibility bus ($locale)" atspi ready
  wait_for "the first quote line ($locale)" atspi has-text '台積電'
  # The window's own texts, whatever the language.
  atspi text '查詢' >/dev/null || fail "no 查詢 button under $locale"
  atspi text 'Close' >/dev/null || fail "no Close button under $locale"

  # The popup menu is not in the tree: its items are read as the keyboard moves through them.
  "$atspi_tool" twticker focused 10 >"$work/menu-$locale.txt" 2>"$work/watch-$locale.log" &
  local watcher=$!
  wait_for "the focus watch" grep -q listening "$work/watch-$locale.log"
  open_tray_menu
  xdotool key --delay 200 Down Down Down Down Escape
  wait "$watcher" || true
  local read_out
  read_out=$(grep -Fx -f <(printf '%s\n' "${items[@]}") "$work/menu-$locale.txt" | uniq | head -n 4 |
    paste -sd '|')
  [[ $read_out == "$(printf '%s|' "${items[@]}" | sed 's/|$//')" ]] ||
    fail "the tray menu under $locale read out: $(paste -sd '|' "$work/menu-$locale.txt")"
}

# check_settings LOCALE TITLE CODE3 NAME3 NOTE OK CANCEL ADD: the settings window from the tray
# menu, its names and the empty line's note in the one language; a screenshot of it.
check_settings() {
  local locale=$1 title=$2 code3=$3 name3=$4 note=$5 ok=$6 cancel=$7 add=$8
  open_tray_menu
  xdotool key --delay 100 Down Down Return
  wait_for "the settings window ($locale)" atspi text "$code3"
  wait_for "the window named $title" atspi text "$title"
  wait_for "the empty line's note ($locale)" text_is "$name3" "$note"
  for name in "$ok" "$cancel" "$add"; do
    atspi text "$name" >/dev/null || fail "no \"$name\" in the settings window under $locale"
  done
  # The dialog: the ticker's top-level window that is neither the main window nor the icon (its
  # caption is not matched by name: a locale the C library lacks leaves WM_NAME undecodable).
  local window
  window=$(xwininfo -root -children |
    awk '/\("twticker" "twticker"\)/ && !/ 442x62\+/ && !/ 22x22\+/ && !/ 1x1\+/ {print $1}' |
    while read -r id; do xwininfo -id "$id" | grep -q IsViewable && echo "$id"; done | head -n 1)
  [[ -z $window ]] || import -window "$window" "$artifacts/settings-$locale.png"
  atspi press "$cancel" || fail "no $cancel button"
}

stop_ticker() {
  kill "$ticker"
  wait_until 10 stopped "$ticker" || fail "the ticker did not end"
}

speak "$work/prefix/bin/twticker" zh_TW.UTF-8 '顯示' '設定…' '登入時啟動' '結束'
atspi text '股票代號' >/dev/null || fail "the code field is not named 股票代號"
check_settings zh_TW.UTF-8 '設定' '代號 3' '名稱 3' '（空白：此行不顯示股票）' '確定' '取消' '新增提醒'
atspi text 'Settings' >/dev/null && fail "English in the Chinese settings window"
stop_ticker
echo "LANG=zh_TW.UTF-8: the tray menu, the code field and the settings window in Chinese; 查詢 and Close kept"

speak "$built_ticker" C 'Show' 'Settings…' 'Start at login' 'Quit'
atspi text 'Stock code' >/dev/null || fail "the code field is not named Stock code"
check_settings C 'Settings' 'Code 3' 'Name 3' '(empty: no stock on this line)' 'OK' 'Cancel' \
  'Add alert'
atspi text '設定' >/dev/null && fail "Chinese in the English settings window"
stop_ticker
echo "LANG=C: the tray menu, the code field and the settings window in English; 查詢 and Close kept"
