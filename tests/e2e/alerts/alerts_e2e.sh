#!/usr/bin/env bash
# End-to-end checks of price alerts: the real twticker on Qt's offscreen platform against the
# fixture quote server, on a private session bus with a fake notification service that records
# every call. Each threshold reached notifies exactly once with the line as shown and the
# threshold's text, however often the code is polled again; without the service, or with one
# that never answers, the alerts come as one line each on stderr (no tray offscreen). Last, on
# Xvfb with trayer as the tray host and no service, the tray icon shows the message, without
# taking the focus from the window.
# Run inside dbus-run-session (CTest does so with this folder's session.conf).
# Usage: alerts_e2e.sh TWTICKER FIXTURE_SERVER FAKE_NOTIFICATIONS DATA_DIR ARTIFACTS
set -euo pipefail

twticker=$1 fixture_server=$2 fake_notifications=$3 data=$4 artifacts=$5
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "alerts_e2e: run inside dbus-run-session" >&2; exit 2; }
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$(dirname "$0")/../../../scripts/lib/display.sh"
wait_limit=20
mkdir -p "$artifacts"

lines_in() { grep -c "$2" "$1" 2>/dev/null || true; }
has_lines() { [[ $(lines_in "$1" "$2") -ge $3 ]]; }

# Lines 2330 and 2002 of the fixture pages, as the window shows them.
tsmc='台積電  595.0  △15.00'
steel='中鋼  29.8  ▽0.50<'
expected_calls=$(printf '%s\n' \
  "twticker|twticker|$tsmc|2330 at or above 500|-1|twticker" \
  "twticker|twticker|$tsmc|2330 up 2.6 % today|-1|twticker" \
  "twticker|twticker|$steel|2002 at or below 30|-1|twticker" | sort)
expected_fallbacks=$(printf '%s\n' \
  "twticker: $tsmc: 2330 at or above 500" \
  "twticker: $tsmc: 2330 up 2.6 % today" \
  "twticker: $steel: 2002 at or below 30" | sort)
bad_entry='twticker: set.ini [Alerts]: "9999=abc" is not LOW,HIGH'

"$fixture_server" "$data" >"$work/port" 2>"$work/server.log" &
pids+=($!)
wait_for "the quote server" test -s "$work/port"
mkdir "$work/bin"
cp "$twticker" "$work/bin/twticker"
# 2330 in two slots: one code, one notification per crossing, whichever slot polls it.
printf '[All]\n1=2330\n2=2002\n3=2330\n[Server]\nHost=127.0.0.1:%s\n[Alerts]\n2330=,500\n2002=30,\n9999=abc\nMove=2\n' \
  "$(head -n 1 "$work/port")" >"$work/bin/set.ini"

ticker_pid=""
# The ticker on Qt's offscreen platform, or with "xcb" as $2 on the display.
start_ticker() {
  (cd / && exec "$work/bin/twticker" -platform "${2:-offscreen}") >"$work/$1.log" 2>&1 &
  ticker_pid=$!
  pids+=("$ticker_pid")
}
stop_ticker() {
  kill -TERM "$ticker_pid"
  local status=0
  wait "$ticker_pid" || status=$?
  [[ $status -eq 0 ]] || fail "the ticker ended with exit code $status"
}
start_service() {
  "$fake_notifications" "$@" >"$work/calls.log" 2>"$work/service.log" &
  service_pid=$!
  pids+=("$service_pid")
  wait_for "the notification service" grep -q '^ready$' "$work/calls.log"
}
stop_service() {
  kill "$service_pid"
  wait "$service_pid" 2>/dev/null || true
}
calls() { grep -v '^ready$' "$work/calls.log" | sort; }
alert_line='^twticker: .*: [0-9]* \(at or\|up\|down\) '
fallbacks() { grep "$alert_line" "$work/$1.log" | sort; }

# With the service: three calls once the first lines are in, none again when slot 1 polls 2330 a
# second time one period (20 s) later, and nothing on stderr but the malformed entry.
start_service
start_ticker served
wait_for "three notifications" has_lines "$work/calls.log" '|' 3
[[ $(calls) == "$expected_calls" ]] || fail "calls: $(calls)"
sleep 22
[[ $(calls) == "$expected_calls" ]] || fail "notified again while beyond: $(calls)"
[[ -z $(fallbacks served) ]] || fail "fell back while the service was there: $(fallbacks served)"
[[ $(lines_in "$work/served.log" 'set.ini \[Alerts\]') -eq 1 ]] || fail "not one line for 9999=abc"
grep -qF "$bad_entry" "$work/served.log" || fail "no line for the malformed entry"
stop_ticker
stop_service
echo "notified once per threshold through the service; the malformed entry told on stderr"

# Without the service: one line each on stderr.
start_ticker absent
wait_for "three lines on stderr" has_lines "$work/absent.log" "$alert_line" 3
[[ $(fallbacks absent) == "$expected_fallbacks" ]] || fail "stderr: $(fallbacks absent)"
stop_ticker
echo "without the service, one line each on stderr"

# A service that takes the calls and never answers: after the reply time-out, stderr as well.
start_service --silent
start_ticker silent
wait_for "three calls to the silent service" has_lines "$work/calls.log" '|' 3
wait_for "three lines on stderr" has_lines "$work/silent.log" "$alert_line" 3
[[ $(fallbacks silent) == "$expected_fallbacks" ]] || fail "stderr: $(fallbacks silent)"
stop_ticker
stop_service
echo "a service that never answers: the alerts still reach stderr"

# Without the service but with a tray: the tray icon's message, shown by Qt beside the icon as a
# window of its own, and the window keeps the focus.
start_display
start_tray_host
# Top-level windows of the ticker's class: the main window bears the caption, the message the
# program's name.
top_level() { xwininfo -root -children | grep '("twticker" "twticker")'; }
message_window() { top_level | awk '$2 == "\"twticker\":" {print $1; exit}'; }
ticker_window() { top_level | awk '$2 != "\"twticker\":" {print $1; exit}'; }
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
message_shown() { [[ -n $(message_window) ]] && viewable "$(message_window)"; }
start_ticker tray xcb
wait_for "the tray's message" message_shown
main=$(ticker_window)
has_focus() { [[ $(printf '0x%x' "$(xdotool getwindowfocus)") == "$1" ]]; }
wait_for "the focus on the window $main" has_focus "$main"
sleep 0.5
has_focus "$main" && message_shown || fail "the message took the focus or went at once"
import -window "$(message_window)" "$artifacts/alert-tray-message.png"
[[ -z $(fallbacks tray) ]] || fail "stderr although the tray showed it: $(fallbacks tray)"
stop_ticker
echo "without the service, the tray icon showed the message; the window kept the focus"
