#!/usr/bin/env bash
# The installed layout with nothing on the relay's port, end to end over AT-SPI on Xvfb: the
# installed ticker, with the shipped settings, starts the quote-relay beside it (as its systemd
# unit would) and shows the live quotes of the fake exchange service; with the relay missing,
# every line and its tooltip say that quote-relay is not running and how to turn it on, and no
# error box opens (the shipped ErrorBoxes=0). Leaves a picture of that in /tmp.
# Exits with 77 (skipped) where AT-SPI cannot start or 127.0.0.1:8190 is taken. Run inside
# dbus-run-session.
# Usage: relay_e2e.sh BUILD_DIR PYTHON3 FAKE_MIS MIS_TABLE ATSPI_TOOL
set -euo pipefail

build=$1 python=$2 fake_mis=$3 mis_table=$4 atspi_tool=$5
repo=$(cd "$(dirname "$0")/../../.." && pwd -P)
picture=${TWTICKER_RELAY_MISSING_PICTURE:-/tmp/twticker-relay-missing.png}
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$repo/scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../../lib/atspi.sh
source "$repo/tests/lib/atspi.sh"
atspi_or_skip
for tool in xdotool xwininfo import; do command -v "$tool" >/dev/null || skip "$tool is missing"; done
wait_limit=40

port_free='import socket
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 8190))'
"$python" -c "$port_free" 2>/dev/null || skip "127.0.0.1:8190, the relay's port, is taken"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install"
installed_relay=$prefix/bin/quote-relay.installed
mv "$prefix/bin/quote-relay" "$installed_relay"

# The relays the ticker started here (detached, they would outlive the test by their idle time).
started_relays() {
  local exe p
  for exe in /proc/[0-9]*/exe; do
    p=${exe#/proc/}
    [[ $(readlink "$exe" 2>/dev/null) == "$installed_relay" ]] && echo "${p%/exe}"
  done
  return 0
}
before_cleanup() {
  local p
  for p in $(started_relays); do kill -TERM "$p"; done
}

"$python" "$fake_mis" --table "$mis_table" >"$work/mis.port" 2>"$work/mis.log" &
pids+=($!)
wait_for "the fake service" grep -q '^port ' "$work/mis.port"
mis_port=$(awk '/^port / {print $2; exit}' "$work/mis.port")
# The relay beside the ticker, its upstream at the fake service; the arguments the ticker gives it
# come first and are written down.
cat >"$prefix/bin/quote-relay" <<WRAPPER
#!/bin/sh
printf '%s\n' "\$*" >>"$work/relay.args"
exec "$installed_relay" "\$@" --upstream "http://127.0.0.1:$mis_port" --calendar-url "" \
  --cache-dir "$work/cache"
WRAPPER
chmod +x "$prefix/bin/quote-relay"

start_display
start_atspi_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C LC_ALL=C
atspi() { "$atspi_tool" twticker "$@"; }
# A new user: no settings of their own, none system-wide: the shipped set.ini.
start_ticker() {
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CONFIG_DIRS="$work/no-system" \
    "$prefix/bin/twticker" >"$work/ticker$1.log" 2>&1 &
  ticker=$!
  pids+=("$ticker")
  wait_for "the ticker on the accessibility bus" atspi ready
}
end_ticker() {
  kill -TERM "$ticker"
  wait_for "the ticker to end" stopped "$ticker"
}

echo "-- nothing on 127.0.0.1:8190: the ticker starts the relay beside it"
start_ticker 1
# Another program may have taken the port since the check above: that is no fault here.
port_answers='import socket
socket.create_connection(("127.0.0.1", 8190), 1).close()'
relay_or_taken() { [[ -s $work/relay.args ]] || "$python" -c "$port_answers" 2>/dev/null; }
wait_for "the relay's start" relay_or_taken
[[ -s $work/relay.args ]] || skip "127.0.0.1:8190, the relay's port, was taken meanwhile"
wait_for "line 1 with the fake service's 台積電" atspi has-text '台積電  1065'
wait_for "line 2 with its 鴻海" atspi has-text '鴻海  201.0'
[[ $(cat "$work/relay.args") == "--bind 127.0.0.1 --port 8190 --idle-exit 600" ]] ||
  fail "the relay was started with: $(cat "$work/relay.args")"
grep -qx "twticker: nothing answers on 127.0.0.1:8190; started $prefix/bin/quote-relay --bind 127.0.0.1 --port 8190 --idle-exit 600" \
  "$work/ticker1.log" || fail "the ticker's log does not say it started the relay"
[[ -n $(started_relays) ]] || fail "no relay running"
echo "the relay was started once, as its unit starts it, and the lines are live"
end_ticker
for p in $(started_relays); do kill -TERM "$p"; done
relays_gone() { [[ -z $(started_relays) ]]; }
wait_for "the relay to end" relays_gone
wait_for "the relay's port to be free" "$python" -c "$port_free"

echo "-- the relay missing: the hint on every line, no box"
rm "$prefix/bin/quote-relay"
hint='quote-relay is not running; turn it on with: systemctl --user enable --now quote-relay.socket'
start_ticker 2
hinted_lines() { (($(atspi labels | grep -cF "$hint") >= 5)); }
wait_for "the hint in the five lines' tooltips" hinted_lines
atspi labels >"$work/labels.txt"
cat "$work/labels.txt"
grep -qF $'2330  Connection Failed\t2330: Connection Failed\n'"$hint" "$work/labels.txt" ||
  grep -qF '2330  Connection Failed' "$work/labels.txt" || fail "line 1 does not say its failure"
grep -q "quote-relay could not be started" "$work/ticker2.log" || fail "the log does not say why"
# Past a second round of the lines' refusals: still no box.
sleep 2
atspi windows >"$work/windows.txt"
cat "$work/windows.txt"
if grep -qiE '^(alert|dialog)' "$work/windows.txt"; then fail "an error box opened"; fi
# The picture: the window with line 1's tooltip, once the tooltip's window is up.
window=$(main_window "$ticker")
xdotool mousemove --window "$window" 40 6
tooltip_shown() { (($(xdotool search --all --onlyvisible --pid "$ticker" 2>/dev/null | wc -l) >= 2)); }
wait_until 5 tooltip_shown || echo "(no tooltip in the picture)"
import -window root "$picture"
echo "picture of the window with the relay missing: $picture"
end_ticker
echo "PASS"
