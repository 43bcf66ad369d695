#!/usr/bin/env bash
# The installed relay and its systemd user units: cmake --install into a folder of our own puts
# them there, the socket listens on 127.0.0.1:8190, the service runs the installed program with its
# idle end, and systemd-analyze verify finds no fault in either. systemd is installed here when
# it is missing (root or sudo needed).
#
# usage: unit_verify_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v systemd-analyze >/dev/null; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  if [[ -n "$sudo" ]] && ! command -v sudo >/dev/null; then
    echo "SKIP: systemd-analyze is missing and cannot be installed without root" >&2
    exit 77
  fi
  echo "installing systemd for systemd-analyze" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends systemd \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
fi

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
unit=$prefix/share/systemd/user/quote-relay.service
socket=$prefix/share/systemd/user/quote-relay.socket
[[ -x "$prefix/bin/quote-relay" ]] || { echo "FAIL: no $prefix/bin/quote-relay" >&2; exit 1; }
[[ -f "$unit" && -f "$socket" ]] || { echo "FAIL: no $unit or $socket" >&2; exit 1; }
grep -qx "ExecStart=$prefix/bin/quote-relay --bind 127.0.0.1 --port 8190 --idle-exit 600" "$unit" ||
  { echo "FAIL: the unit does not run the installed relay:" >&2; cat "$unit" >&2; exit 1; }
grep -qx "ListenStream=127.0.0.1:8190" "$socket" && grep -qx "WantedBy=sockets.target" "$socket" ||
  { echo "FAIL: the socket unit:" >&2; cat "$socket" >&2; exit 1; }
"$prefix/bin/quote-relay" --help | grep -q "usage: quote-relay"

# A user manager's runtime folder of our own: verify needs one, and no user session runs here.
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime systemd-analyze --user verify "$socket" "$unit" 2>"$work/verify.log" ||
  { echo "FAIL: systemd-analyze verify:" >&2; cat "$work/verify.log" >&2; exit 1; }
if [[ -s "$work/verify.log" ]]; then
  echo "FAIL: systemd-analyze verify warns:" >&2
  cat "$work/verify.log" >&2
  exit 1
fi
echo "PASS: $(grep ExecStart "$unit")"
