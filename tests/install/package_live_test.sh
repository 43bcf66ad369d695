#!/usr/bin/env bash
# The Debian package as a new user meets it: built with cpack and unpacked, its maintainer scripts
# turn the relay's socket on and off (run against the unpacked tree with DPKG_ROOT), and its ticker,
# started with no settings of the user's, reads the shipped set.ini and shows live quotes from its
# relay, which systemd-socket-activate starts on 127.0.0.1:8190 with its upstream at a fake of the
# exchange's service. Every line and the caption must show the fake's quotes (the same pixels as a
# reference window); once the ticker has ended, the relay ends by itself after its idle time with
# exit code 0.
#
# usage: package_live_test.sh BUILD_DIR VERSION REFERENCE_WINDOW PYTHON3 FAKE_MIS DATA_DIR
set -euo pipefail
build=$1 version=$2 reference_window=$3 python=$4 fake_mis=$5 data=$6
idle=4   # the relay's idle time here, in seconds

for tool in cpack dpkg-deb Xvfb xdotool xwininfo import compare systemd-socket-activate \
  systemctl deb-systemd-helper; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
done
# Free to listen on as systemd-socket-activate listens (connections of an earlier run may linger).
free_port='import socket
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 8190))
s.listen()'
if ! "$python" -c "$free_port" 2>/dev/null; then
  echo "SKIP: 127.0.0.1:8190, the relay's port, is taken"
  exit 77
fi

# shellcheck source=SCRIPTDIR/../../scripts/lib/display.sh
source "$(dirname "$0")/../../scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../lib/live_lines.sh
source "$(dirname "$0")/../lib/live_lines.sh"
wait_limit=60

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || fail "cpack"
deb=$(ls "$work"/twticker_"$version"_*.deb)
root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"

# What the package ships: the settings as a conffile, the relay's user units where Debian keeps
# them, and maintainer scripts dpkg can run.
[[ -f "$root/etc/xdg/twticker/set.ini" ]] || fail "no /etc/xdg/twticker/set.ini in the package"
grep -qx '/etc/xdg/twticker/set.ini' "$work/control/conffiles" || fail "set.ini is no conffile"
for unit in quote-relay.socket quote-relay.service; do
  [[ -f "$root/usr/lib/systemd/user/$unit" ]] || fail "no /usr/lib/systemd/user/$unit"
done
for script in postinst prerm postrm; do
  [[ -x "$work/control/$script" ]] || fail "no executable $script"
  sh -n "$work/control/$script" || fail "$script is not valid sh"
done
echo "ok: conffile, units and maintainer scripts in $(basename "$deb")"

# The maintainer scripts against the unpacked tree: installing turns the socket on for every user,
# removing turns it off (masked), installing again turns it on again; a purge leaves nothing.
wants=$root/etc/systemd/user/sockets.target.wants/quote-relay.socket
mask=$root/etc/systemd/user/quote-relay.socket
maintainer() {
  local script=$1
  shift
  DPKG_ROOT=$root DPKG_MAINTSCRIPT_PACKAGE=twticker DPKG_MAINTSCRIPT_NAME=$script \
    "$work/control/$script" "$@" >>"$work/maintainer.log" 2>&1
}
enabled() {
  [[ $(readlink "$wants") == /usr/lib/systemd/user/quote-relay.socket && ! -L "$mask" ]]
}
maintainer postinst configure || fail "postinst configure"
enabled || fail "postinst did not enable quote-relay.socket for every user"
maintainer prerm remove && maintainer postrm remove || fail "prerm remove, postrm remove"
[[ $(readlink "$mask") == /dev/null ]] || fail "a removal left quote-relay.socket on"
maintainer postinst configure || fail "postinst configure, again"
enabled || fail "installing again did not turn the socket on again"
maintainer prerm remove && maintainer postrm remove && maintainer postrm purge ||
  fail "prerm remove, postrm remove, postrm purge"
[[ ! -L "$wants" && ! -L "$mask" ]] || fail "a purge left links in $root/etc/systemd/user"
[[ -z $(ls -A "$root/var/lib/systemd/deb-systemd-user-helper-enabled" 2>/dev/null) ]] ||
  fail "a purge left state in /var/lib/systemd/deb-systemd-user-helper-enabled"
echo "ok: postinst turns the socket on for every user, a removal turns it off, a purge forgets"

# The fake service, the relay behind its socket, and a virtual display.
"$python" "$fake_mis" --table "$data/mis_table.json" >"$work/fake.port" 2>"$work/fake.log" &
pids+=($!)
wait_for "the fake quote service" grep -q '^port ' "$work/fake.port"
fake_port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/fake.port")
exec_start=$(sed -n 's/^ExecStart=//p' "$root/usr/lib/systemd/user/quote-relay.service")
read -r -a relay_command <<<"$exec_start"
relay_command[0]=$root${relay_command[0]}
# The holiday list from the fake too: the test stays on loopback.
systemd-socket-activate -l 127.0.0.1:8190 "${relay_command[@]}" --idle-exit "$idle" \
  --upstream "http://127.0.0.1:$fake_port" --calendar-url "http://127.0.0.1:$fake_port/calendar" \
  --cache-dir "$work/cache" >"$work/relay.out" 2>"$work/relay.log" &
relay=$!
pids+=("$relay")
# The port may have been taken since the check above (cpack takes a while): that is no fault here.
socket_or_taken() { grep -q -e 'Listening on' -e 'Address already in use' "$work/relay.log"; }
wait_for "the relay's socket" socket_or_taken
if grep -q 'Address already in use' "$work/relay.log"; then
  echo "SKIP: 127.0.0.1:8190, the relay's port, was taken meanwhile"
  exit 77
fi

start_display

# A new user: no settings of their own anywhere, no system-wide ones.
mkdir -p "$work/home/config"
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CONFIG_DIRS="$work/no-system" \
  "$root/usr/bin/twticker" >"$work/ticker.log" 2>&1 &
ticker=$!
pids+=("$ticker")

wait_for "the window" main_window "$ticker"
window=$(main_window "$ticker")
caption_is() { [[ $(xdotool getwindowname "$window") == "$live_caption" ]]; }
wait_for "the caption '$live_caption'" caption_is
echo "ok: caption $(xdotool getwindowname "$window")"

# The shipped codes, and 6488 typed into the query line.
query_live_code "$window"
start_live_reference "$reference_window"
wait_for "the six lines to show the fake's quotes" live_lines_match "$window"
echo "ok: the six lines show the live quotes"
relay_pid=$(pgrep -f -n "^$root/usr/bin/quote-relay" || true)
[[ -n "$relay_pid" ]] && echo "relay resident size while serving: $(ps -o rss= -p "$relay_pid") KiB"

# One wheel notch ends the ticker; with no client left the relay ends by itself.
xdotool mousemove --window "$window" 200 10 click 5
wait_for "the ticker to end" stopped "$ticker"
wait_for "the relay to end by itself" stopped "$relay"
status=0
wait "$relay" || status=$?
((status == 0)) || fail "the relay ended with $status"
grep -q "no client for $idle s, ending" "$work/relay.log" ||
  fail "the relay did not end for idleness"
echo "PASS"
