#!/usr/bin/env bash
# End-to-end check over AT-SPI of the holdings, on Xvfb: the ticker against the demo quote site
# (quote-sim, its prices held still after the opening) with a set.ini holding 2330 on a line and
# the ETF 0050 on none. Line 1's accessible description and the tray's tooltip (read from a
# stand-in tray host on the session bus) must say what a broker's arithmetic gives for the
# prices shown. Exits with 77 (skipped) where AT-SPI cannot start. Run inside dbus-run-session.
# Usage: holdings_e2e.sh TWTICKER QUOTE_SIM ATSPI_TOOL TRAY_HOST CHECK
set -euo pipefail

twticker=$1 sim=$2 atspi_tool=$3 tray_host=$4 check=$5
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$(dirname "$0")/../../../scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../../lib/atspi.sh
source "$(dirname "$0")/../../lib/atspi.sh"
atspi_or_skip
wait_limit=40

start_display
start_atspi_bus
"$tray_host" serve >"$work/tray.out" 2>"$work/tray.log" &
pids+=($!)
wait_for "the tray host" grep -q ready "$work/tray.out"

# An hour between two moves: the prices stay as the opening left them.
"$sim" --port 0 --seed 34 --step-ms 3600000 >"$work/sim.port" 2>"$work/sim.log" &
pids+=($!)
wait_for "quote-sim" grep -q '^port ' "$work/sim.port"
sim_port=$(awk '/^port / {print $2; exit}' "$work/sim.port")

export HOME=$work XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$XDG_CONFIG_HOME/twticker"
printf '[All]\n1=2330\n[Display]\nColors=1\n[Server]\nHost=127.0.0.1:%s\n[Holdings]\n%s\n%s\n%s\n' \
  "$sim_port" '2330=2張@980' '0050=150@145.2' 'FeeDiscount=0.6' \
  >"$XDG_CONFIG_HOME/twticker/set.ini"
"$twticker" >"$work/ticker.log" 2>&1 &
pids+=($!)

wait_for "the ticker on the accessibility bus" "$atspi_tool" twticker ready
wait_for "line 1's holding" "$atspi_tool" twticker described 'held 2 lots'
tray_totals() { "$tray_host" tooltip | grep -q 'holdings: today .*unrealised'; }
wait_for "the totals of both holdings in the tray" tray_totals

# 0050 as its line would show it: the price's first five bytes, the change signed by its marker.
read -r etf_price etf_change < <(/usr/bin/python3 - "$sim_port" <<'PY'
import re, sys, urllib.request
page = urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/q/q?s=0050", timeout=10).read()
text = page.decode("cp950")
price = re.search(r"nowrap><b>([\d.]+)</b>", text).group(1)[:5]
change = re.search(r"<font color=#[0-9a-f]+>([△▽])([\d.]+)|nowrap>(0\.00)<", text)
sign = "-" if change.group(1) == "▽" else ""
print(price, sign + (change.group(2) or change.group(3)))
PY
)
"$check" "$("$atspi_tool" twticker descriptions)" "$("$tray_host" tooltip)" "$etf_price" \
  "$etf_change" || fail "the holdings' numbers differ from the arithmetic"
echo "line 1's holding and the tray's totals are the broker's arithmetic for the prices shown"
