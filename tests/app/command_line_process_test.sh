#!/usr/bin/env bash
# The ticker's command line, run as a process with no display at all: help, version, usage
# errors and an unreadable --config all end before any window is needed.
# Usage: command_line_process_test.sh TWTICKER VERSION
set -uo pipefail
ticker=$1
version=$2
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
printf '[All]\n' >"$work/locked.ini"
chmod 000 "$work/locked.ini"

failures=0
run_as=()  # a command the ticker runs under, such as another user's identity
# run EXPECTED_CODE STDOUT_PATTERN STDERR_PATTERN ARGS...: an empty pattern means "empty".
run() {
  local code=$1 out_pattern=$2 err_pattern=$3
  shift 3
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 ${run_as[@]+"${run_as[@]}"} \
    "$ticker" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  local ok=1
  [[ $got -eq $code ]] || ok=0
  if [[ -z "$out_pattern" ]]; then [[ ! -s "$work/out" ]] || ok=0
  else grep -qE -- "$out_pattern" "$work/out" || ok=0; fi
  if [[ -z "$err_pattern" ]]; then [[ ! -s "$work/err" ]] || ok=0
  else grep -qE -- "$err_pattern" "$work/err" || ok=0; fi
  if [[ $ok -eq 0 ]]; then
    echo "FAIL: twticker $* -> exit $got (want $code)"
    echo "  stdout: $(head -c 400 "$work/out")"
    echo "  stderr: $(head -c 400 "$work/err")"
    failures=$((failures + 1))
  else
    echo "ok: twticker $* -> exit $got"
  fi
}

run 0 '^Usage: twticker \[--config FILE\]' '' --help
run 0 '^Usage: twticker ' '' -h
# All five places the settings are looked for, the installation's own last.
run 0 '^  5\. the installation.s own: PREFIX/etc/xdg/twticker/set\.ini' '' --help
run 0 "^twticker $version\$" '' --version
run 0 "^twticker $version\$" '' -platform offscreen --version
run 2 '' '^twticker: unknown option: --frobnicate$' --frobnicate
run 2 '' '^Usage: twticker ' --frobnicate
run 2 '' '^twticker: unexpected argument: extra$' extra
run 2 '' '^twticker: --config needs a file$' --config
run 2 '' '^twticker: -display needs a value$' -display
run 2 '' '^twticker: cannot read the settings file "/nonexistent/set.ini"$' \
  --config /nonexistent/set.ini
run 2 '' "^twticker: cannot read the settings file \"$work\"\$" --config "$work"
# A mode-000 file: root reads it all the same, so as root this row runs as the user nobody.
chmod 755 "$work"
if [[ $(id -u) -ne 0 ]]; then
  run 2 '' "^twticker: cannot read the settings file \"$work/locked.ini\"\$" \
    --config "$work/locked.ini"
elif command -v setpriv >/dev/null; then
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  run 2 '' "^twticker: cannot read the settings file \"$work/locked.ini\"\$" \
    --config "$work/locked.ini"
  run_as=()
else
  echo "note: running as root without setpriv, so the mode-000 row is left out"
fi

[[ $failures -eq 0 ]]
