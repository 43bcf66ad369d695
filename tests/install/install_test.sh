#!/usr/bin/env bash
# `cmake --install` into temporary prefixes, then: the desktop entry is valid and its Exec is the
# installed program's absolute path (quoted where the path needs it), the icons, quote-sim,
# quote-relay with its units and the shipped settings are there, and the installed ticker, started
# with Qt's -platform option, reads the set.ini under a temporary XDG_CONFIG_HOME (which wins over
# the shipped one), shown by the quote it asks the installed quote-sim for.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in desktop-file-validate file; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is missing (scripts/setup installs it)"; exit 77; }
done

work=$(mktemp -d)
sim_pid=""
ticker_pid=""
cleanup() {
  local pid
  for pid in $ticker_pid $sim_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

check_prefix() {
  local prefix=$1 expected_exec=$2
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install"
  local entry="$prefix/share/applications/twticker.desktop"
  [[ -f "$entry" ]] || fail "no desktop entry at $entry"
  desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
  local exec_line
  exec_line=$(grep '^Exec=' "$entry")
  [[ "$exec_line" == "Exec=$expected_exec" ]] || fail "$exec_line, want Exec=$expected_exec"
  echo "ok: $exec_line"
  for size in 16 32 48 64; do
    local icon="$prefix/share/icons/hicolor/${size}x${size}/apps/twticker.png"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon"
  done
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/twticker.svg" || fail "scalable icon"
  for program in twticker quote-sim quote-relay; do
    [[ -x "$prefix/bin/$program" ]] || fail "$prefix/bin/$program missing"
  done
  # The shipped settings where the installed ticker looks last, the relay's units where a user's
  # systemd finds them.
  grep -qx 'Host=127.0.0.1:8190' "$prefix/etc/xdg/twticker/set.ini" || fail "shipped set.ini"
  for unit in quote-relay.socket quote-relay.service; do
    [[ -f "$prefix/share/systemd/user/$unit" ]] || fail "$prefix/share/systemd/user/$unit missing"
  done
  # A man page per program and one for set.ini, where man finds them for the prefix.
  for page in man1/twticker.1 man1/quote-sim.1 man1/quote-relay.1 man5/twticker-settings.5; do
    gzip -t "$prefix/share/man/$page.gz" || fail "$prefix/share/man/$page.gz"
  done
  # The ticker's catalogues, when the build made them.
  if [[ -f $build/src/app/translations/twticker_zh_TW.qm ]]; then
    for language in zh_TW en; do
      cmp -s "$build/src/app/translations/twticker_$language.qm" \
        "$prefix/share/twticker/translations/twticker_$language.qm" ||
        fail "catalogue $language not installed under $prefix/share/twticker/translations"
    done
  fi
  echo "ok: icons, programs, settings, units, man pages and catalogues under $prefix"
}

prefix=$work/prefix
check_prefix "$prefix" "$prefix/bin/twticker"
# A folder name with a blank and a dollar sign: the entry quotes the path as desktop entries must.
spaced="$work/my apps\$1"
check_prefix "$spaced" "\"$work/my apps\\\\\$1/bin/twticker\""

# The installed programs: quote-sim on a free loopback port, the ticker with no set.ini beside it,
# one under XDG_CONFIG_HOME (code 2330) and a decoy under XDG_CONFIG_DIRS (code 2317) that must
# lose to it.
"$prefix/bin/quote-sim" --port 0 >"$work/sim.out" 2>"$work/sim.log" &
sim_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/sim.out")
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || fail "quote-sim reported no port"
[[ ! -e "$prefix/bin/set.ini" ]] || fail "a set.ini beside the installed program"
mkdir -p "$work/home/config/twticker" "$work/system/twticker"
printf '[All]\n1=2330\n[Server]\nHost=127.0.0.1:%s\n' "$port" >"$work/home/config/twticker/set.ini"
printf '[All]\n1=2317\n[Server]\nHost=127.0.0.1:%s\n' "$port" >"$work/system/twticker/set.ini"

# Qt's own -platform option passes the ticker's command line on to Qt: without a display, any
# other platform would end the program at once.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
  XDG_CONFIG_HOME="$work/home/config" XDG_CONFIG_DIRS="$work/system" \
  "$prefix/bin/twticker" -platform offscreen >"$work/ticker.log" 2>&1 &
ticker_pid=$!
# Slot 1's first tick comes about a second after start; generous room for a loaded machine.
for _ in $(seq 600); do
  grep -q 's=2330' "$work/sim.log" && break
  kill -0 "$ticker_pid" 2>/dev/null || { cat "$work/ticker.log"; fail "the ticker ended"; }
  sleep 0.1
done
grep -q 's=2330' "$work/sim.log" || { cat "$work/sim.log"; fail "no request for 2330"; }
if grep -q 's=2317' "$work/sim.log"; then fail "the system-wide set.ini was read"; fi
echo "ok: the installed ticker read \$XDG_CONFIG_HOME/twticker/set.ini and asked for 2330"
