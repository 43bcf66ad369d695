#!/usr/bin/env bash
# Packages and installs made at once from one build tree do not trip over each other: six
# `cpack -G DEB` runs, each into a folder of its own, twice over, all succeed and each package
# holds the relay's units and the desktop entry (the steps that write files at install time).
# Usage: package_parallel_test.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is missing (scripts/setup installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readonly runs=6 rounds=2

for round in $(seq "$rounds"); do
  jobs=()
  for run in $(seq "$runs"); do
    out="$work/$round-$run"
    mkdir "$out"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 &
    jobs+=($!)
  done
  failed=0
  for run in $(seq "$runs"); do
    wait "${jobs[$((run - 1))]}" || { failed=1; echo "round $round, run $run:"; cat "$work/$round-$run/cpack.log"; }
  done
  [[ $failed == 0 ]] || { echo "FAIL: a package made beside others failed"; exit 1; }
  for run in $(seq "$runs"); do
    files=$(dpkg-deb --contents "$work/$round-$run"/twticker_*.deb)
    for wanted in quote-relay.service quote-relay.socket applications/twticker.desktop; do
      grep -q "$wanted\$" <<<"$files" || { echo "FAIL: round $round, run $run lacks $wanted"; exit 1; }
    done
  done
done
echo "$((runs * rounds)) packages made six at a time, each whole"
