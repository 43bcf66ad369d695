# shellcheck shell=bash
# Shell helpers of the end-to-end checks that run the ticker against quote-relay against the
# fake of the exchange's service (tests/servers/fake_mis.py). Sourced after
# scripts/lib/display.sh, whose `work`, `pids` and `wait_for` they use.
#
#   start_fake_service PYTHON FAKE_MIS TABLE  starts the fake with TABLE; sets mis_port (its
#                                             service) and control_port (its /control)
#   control QUERY                             sends /control?QUERY to the fake started above
#   ticker_locale TWTICKER                    prints zh_TW.UTF-8 when the catalogues were built
#                                             beside TWTICKER, else C
#   start_ticker LOCALE TWTICKER              starts TWTICKER speaking LOCALE, its output in
#                                             $work/ticker.log

start_fake_service() {
  fake_python=$1
  "$fake_python" "$2" --table "$3" >"$work/mis.port" 2>"$work/mis.log" &
  pids+=($!)
  wait_for "the fake service" test -s "$work/mis.port"
  read -r _ mis_port _ control_port <"$work/mis.port"
}

control() {
  "$fake_python" -c \
    'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=10).read()' \
    "http://127.0.0.1:$control_port/control?$1"
}

ticker_locale() {
  if [[ -f $(dirname "$1")/translations/twticker_zh_TW.qm ]]; then
    echo zh_TW.UTF-8
  else
    echo C
  fi
}

start_ticker() {
  (
    unset LANGUAGE LC_ALL LC_MESSAGES
    export LANG=$1
    exec "$2"
  ) >"$work/ticker.log" 2>&1 &
  pids+=($!)
}
