#!/usr/bin/env bash
# Runs a test program on a virtual display of its own (Xvfb, Qt's xcb platform).
# usage: under_xvfb.sh PROGRAM [ARGS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is missing (scripts/setup installs it)"; exit 77; }
# shellcheck source=SCRIPTDIR/../../scripts/lib/display.sh
source "$(dirname "$0")/../../scripts/lib/display.sh"
wait_limit=30
start_display
"$@"
