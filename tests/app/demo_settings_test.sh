#!/usr/bin/env bash
# scripts/run's set.ini, run twice around a save: the first run writes the demo's file, a save of
# the settings window (values changed where they stand, the rest kept) and the second run with a
# new port keep every saved value and move only Host; a Host the user chose, a file without the
# script's first line and one written by an earlier scripts/run are handled as they should be.
# Usage: demo_settings_test.sh REPOSITORY
set -euo pipefail
# shellcheck source=SCRIPTDIR/../../scripts/lib/demo_settings.sh
source "$1/scripts/lib/demo_settings.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ini=$work/set.ini
fail() {
  echo "FAIL: $*"
  [[ -f "$ini" ]] && cat -A "$ini"
  exit 1
}

[[ $(demo_settings "$ini" 40001) == written ]] || fail "no set.ini written"
grep -qx 'Host=127.0.0.1:40001' "$ini" || fail "the first run's Host"
grep -qx 'ErrorBoxes=0' "$ini" || fail "the demo shows failures on their lines"
chmod 640 "$ini"

# The settings window's save: 1=2002, 4=2412, a second alert and Move=3.5, each where it stands.
sed -i -e 's/^1=2330$/1=2002/' -e 's/^4=2303$/4=2412/' -e 's/^2303=51,53.6$/2303=51,53.6\n2412=100,130/' \
  -e 's/^Move=2.5$/Move=3.5/' "$ini"
saved=$(tail -n +2 "$ini")
[[ $(demo_settings "$ini" 40002) == pointed ]] || fail "the second run did not point Host"
[[ $(tail -n +2 "$ini") == "${saved/Host=127.0.0.1:40001/Host=127.0.0.1:40002}" ]] ||
  fail "the second run changed more than Host"
grep -qx '1=2002' "$ini" && grep -qx 'Move=3.5' "$ini" && grep -qx '2412=100,130' "$ini" ||
  fail "a saved value was lost"
[[ $(stat -c %a "$ini") == 640 ]] || fail "the file's permissions changed"
[[ -z $(find "$work" -name '.set.ini.*') ]] || fail "a temporary file was left"
echo "ok: a save survives the next run, which moves only Host"

# Line ends of a file saved elsewhere stay as they are.
sed -i 's/$/\r/' "$ini"
[[ $(demo_settings "$ini" 40003) == pointed ]] || fail "a CRLF file was not pointed"
[[ $(grep -c $'\r$' "$ini") == $(wc -l <"$ini") ]] || fail "a line lost its CR"
grep -qx $'Host=127.0.0.1:40003\r' "$ini" || fail "the CRLF file's Host"
echo "ok: CRLF kept"

# A Host the user chose in the window: never changed again.
sed -i 's/^Host=.*/Host=quotes.example:8080\r/' "$ini"
before=$(cat "$ini")
[[ $(demo_settings "$ini" 40004) == kept ]] || fail "the user's Host was not kept"
[[ $(cat "$ini") == "$before" ]] || fail "a file whose Host is the user's changed"
echo "ok: the user's own Host kept"

# A set.ini of the user's own, without the script's first line: byte for byte.
printf '[all]\r\n1 = 2882\r\n[Server]\r\nHost=127.0.0.1:40001\r\n' >"$ini"
before=$(cat "$ini")
[[ $(demo_settings "$ini" 40005) == kept ]] || fail "the user's file was not kept"
[[ $(cat "$ini") == "$before" ]] || fail "the user's file changed"
echo "ok: the user's own file kept"

# One written by an earlier scripts/run (its old first line): its Host follows, the rest stays.
printf '%s\n[All]\n1=2002\n[server]\n  host = 127.0.0.1:39999\n' "$demo_marker_before" >"$ini"
[[ $(demo_settings "$ini" 40006) == pointed ]] || fail "an earlier run's file was not pointed"
[[ $(cat "$ini") == "$(printf '%s127.0.0.1:40006\n[All]\n1=2002\n[server]\n  host =127.0.0.1:40006' \
  "$demo_marker_prefix")" ]] || fail "an earlier run's file"
echo "PASS"
