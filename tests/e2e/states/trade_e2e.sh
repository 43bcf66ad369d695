#!/usr/bin/env bash
# End-to-end check over AT-SPI of the last trade on a line, on Xvfb: the ticker against
# quote-relay against the fake of the exchange's service at 09:26 on a trading day. A snapshot
# without a trade that carries the last one in "trade" (0050: the best bid 115.95, the trade
# 116.00 at 09:26:19) shows the trade's price and change on the line and its time in the words a
# screen reader hears, with the best five as a row; a code whose answers give no trade at all
# shows its best bid and says 買價. The ticker speaks Chinese (LANG=zh_TW.UTF-8) when its
# catalogues were built beside it, else English (bid price, Bid, Ask).
# Exits with 77 (skipped) where AT-SPI cannot start. Run inside dbus-run-session.
# Usage: trade_e2e.sh TWTICKER QUOTE_RELAY PYTHON3 FAKE_MIS MIS_TABLE ATSPI_TOOL
set -euo pipefail

twticker=$1 relay=$2 python=$3 fake_mis=$4 mis_table=$5 atspi_tool=$6
# shellcheck source=SCRIPTDIR/../../../scripts/lib/display.sh
source "$(dirname "$0")/../../../scripts/lib/display.sh"
# shellcheck source=SCRIPTDIR/../../lib/atspi.sh
source "$(dirname "$0")/../../lib/atspi.sh"
# shellcheck source=SCRIPTDIR/../../lib/fake_service.sh
source "$(dirname "$0")/../../lib/fake_service.sh"
atspi_or_skip
wait_limit=30

start_display
start_atspi_bus

start_fake_service "$python" "$fake_mis" "$mis_table"
control "date=20260114"
# 0050 as recorded at 09:26: no trade in the snapshot, the last one in "trade".
entry='{"c":"0050","ex":"tse","n":"元大台灣50","z":"-","s":"-","tv":"-","y":"115.9500",'
entry+='"u":"127.5000","w":"104.4000","t":"09:26:20",'
entry+='"b":"115.9500_115.9000_","g":"23_41_","a":"116.0000_","f":"12_",'
entry+='"trade":{"t":"09:26:19","v":35,"z":"116.0000","ft":20}}'
control "set=$("$python" -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$entry")"
control "snapshot=2882:bare"

# A Wednesday at 09:26:25 in Taipei.
"$relay" --upstream "http://127.0.0.1:$mis_port" --calendar-url "" --cache-dir "$work/cache" \
  --window-ms 300 --refresh-ms 200 --backoff-ms 100 --max-backoff-ms 200 \
  --port 0 --start-time 20260114T092625 >"$work/relay.port" 2>"$work/relay.log" &
pids+=($!)
wait_for "the relay" grep -q '^port ' "$work/relay.port"
relay_port=$(awk '/^port / {print $2; exit}' "$work/relay.port")

export HOME=$work XDG_CONFIG_HOME=$work/config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$XDG_CONFIG_HOME/twticker"
printf '[All]\n1=0050\n2=2882\n[Server]\nHost=127.0.0.1:%s\n' "$relay_port" \
  >"$XDG_CONFIG_HOME/twticker/set.ini"
locale=$(ticker_locale "$twticker")
if [[ $locale != C ]]; then
  bid='買' ask='賣' bid_price='買價'
else
  bid='Bid' ask='Ask' bid_price='bid price'
fi
start_ticker "$locale" "$twticker"

described() { "$atspi_tool" twticker described "$@"; }
wait_for "the ticker on the accessibility bus" "$atspi_tool" twticker ready
wait_for "0050 at its last trade, with the trade's time and the best five" \
  described '0050 元大台灣50 116.0 △0.05 ' '09:26:19' $'\n'"$bid 115.95×23 115.90×41"$'\n'"$ask 116.00×12"
echo "a snapshot without a trade: the line shows the last trade, 116.00 △0.05 at 09:26:19"
if described '0050 元大台 115.9'; then fail "0050's line shows its best bid as a trade"; fi
wait_for "2882 at its best bid, said to be one" described "2882 國泰金 60.10 ▽0.40 $bid_price"
echo "no trade at all: the best bid, said $bid_price"
