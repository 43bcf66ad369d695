#!/usr/bin/env bash
# quote-relay's CPU time and memory as a process, against the fake of the exchange's service:
# 100 watched codes, then PAGES quote pages served over loopback while IDLE connections that send
# nothing are held open (each one the relay drops is opened again), then REFRESHES refreshes with
# nobody asking. Reads utime+stime and VmRSS/VmHWM from /proc.
#
# usage: bench/relay_resources.sh [BUILD_DIR] [PAGES] [REFRESHES] [IDLE]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
pages=${2:-2000}
refreshes=${3:-200}
idle=${4:-0}
relay=$build/src/relay/quote-relay
python=/usr/bin/python3
[[ -x $python ]] || python=python3
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT

"$python" "$repo/tests/servers/fake_mis.py" --table "$repo/tests/data/mis_table.json" \
  >"$work/fake.port" 2>"$work/fake.log" &
pids+=($!)
until grep -q '^port ' "$work/fake.port"; do sleep 0.1; done
fake=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/fake.port")
control=$(sed -n 's/.* control \([0-9]*\)$/\1/p' "$work/fake.port")

codes=$(seq -s, 1101 1200)
# A refresh every 50 ms (3 requests per 100 ms allowed here) to count many of them quickly.
"$relay" --port 0 --upstream "http://127.0.0.1:$fake" --codes "$codes" --refresh-ms 50 \
  --off-hours-refresh-ms 50 --window-ms 100 >"$work/relay.port" 2>"$work/relay.log" &
relay_pid=$!
pids+=($relay_pid)
until grep -q '^port ' "$work/relay.port"; do sleep 0.1; done
port=$(sed -n 's/^port //p' "$work/relay.port")

cpu_ticks() { awk '{print $14 + $15}' "/proc/$relay_pid/stat"; }
queries() { curl -s "http://127.0.0.1:$control/log" | grep -c getStockInfo || true; }
tick=$(getconf CLK_TCK)

# Every code once (the first query answers them all), then the pages.
for c in $(seq 1101 1200); do curl -s -o /dev/null "http://127.0.0.1:$port/q/q?s=$c"; done
q0=$(queries)
if [[ $idle -gt 0 ]]; then
  # Holds IDLE connections that never send a byte; one the relay closes is opened again at once.
  "$python" - "$port" "$idle" >"$work/idle.log" 2>&1 <<'PY' &
import resource, selectors, socket, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
resource.setrlimit(resource.RLIMIT_NOFILE, (count + 64, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
sel = selectors.DefaultSelector()
def open_one():
    s = socket.create_connection(("127.0.0.1", port))
    sel.register(s, selectors.EVENT_READ)
for _ in range(count):
    open_one()
reopened = 0
while True:
    for key, _ in sel.select():
        sel.unregister(key.fileobj)
        key.fileobj.close()
        open_one()
        reopened += 1
PY
  pids+=($!)
  sleep 2
fi
sleep 2
before=$(cpu_ticks)
start=$(date +%s.%N)
q1=$(queries)
for i in $(seq "$pages"); do printf 'url = "http://127.0.0.1:%s/q/q?s=%s"\noutput = "/dev/null"\n' "$port" "$((1101 + i % 100))"; done |
  curl -s -K -
end=$(date +%s.%N)
after=$(cpu_ticks)
q2=$(queries)
# Refreshes made while serving ran as well; their share is taken off below.
sleep_s=$(awk -v r="$refreshes" 'BEGIN {print r * 0.05}')
r_before=$(cpu_ticks)
r_q0=$(queries)
sleep "$sleep_s"
r_after=$(cpu_ticks)
r_q1=$(queries)
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$relay_pid/status")
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$relay_pid/status")

awk -v b="$r_before" -v a="$r_after" -v n="$((r_q1 - r_q0))" -v t="$tick" -v quiet="$sleep_s" \
  -v pb="$before" -v pa="$after" -v pn="$pages" -v pq="$((q2 - q1))" -v s="$start" -v e="$end" \
  -v rss="$rss" -v hwm="$hwm" -v q0="$q0" -v idle="$idle" 'BEGIN {
  per_refresh = n > 0 ? (a - b) / t / n * 1000 : 0
  serve_cpu = (pa - pb) / t
  printf "watched codes: 100 (%d queries while they were first asked for)\n", q0
  printf "idle connections held open meanwhile: %d\n", idle
  printf "with no page asked for: %d refreshes in %.1f s, CPU %.3f s (%.1f %% of a core): %.3f ms per refresh\n", n, quiet, (a - b) / t, (a - b) / t / quiet * 100, per_refresh
  printf "pages: %d in %.2f s wall, CPU %.3f s, refreshes and idle connections included: %.1f us per page\n", pn, e - s, serve_cpu, serve_cpu / pn * 1e6
  if (idle == 0) printf "  less the %d refreshes meanwhile: %.1f us per page\n", pq, (serve_cpu - pq * per_refresh / 1000) / pn * 1e6
  printf "RSS: %d KiB now, %d KiB peak\n", rss, hwm
}'
