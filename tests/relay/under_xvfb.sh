#!/usr/bin/env bash
# Runs a test program on a virtual display of its own (Xvfb, Qt's xcb platform).
# usage: under_xvfb.sh PROGRAM [ARGS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is missing (scripts/setup installs it)"; exit 77; }
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 300); do
  grep -sqx "[0-9][0-9]*" "$work/display" && break
  sleep 0.1
done
grep -sqx "[0-9][0-9]*" "$work/display" || { cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb "$@"
