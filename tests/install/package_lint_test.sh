#!/usr/bin/env bash
# The Debian package against Debian's own checkers: lintian finds no error and no warning but
# those a placeholder Maintainer address causes; appstreamcli accepts the AppStream data,
# desktop-file-validate the desktop entry; every program has its man page, which man renders
# without a warning and finds by name; the changelog is Debian's, newest entry this version's.
# Usage: package_lint_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-parsechangelog lintian appstreamcli desktop-file-validate man; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is missing (scripts/setup installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/twticker_"$version"_*.deb)
root=$work/root
dpkg-deb -x "$deb" "$root"
echo "built $(basename "$deb")"

# lintian: an error or a warning fails, except those about a maintainer address on a host that
# is no real one (the build's default, until a packager sets TWTICKER_PACKAGE_MAINTAINER).
maintainer=$(dpkg-deb --field "$deb" Maintainer)
allowed=()
if [[ "$maintainer" =~ @(localhost|[^.@]+)\>$ ]]; then
  allowed=(bogus-mail-host bogus-mail-host-in-debian-changelog)
  echo "note: placeholder Maintainer \"$maintainer\": ${allowed[*]} are expected"
fi
lintian --fail-on none "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" ||
  { cat "$work/lintian.err"; fail "lintian did not run"; }
cat "$work/lintian.txt"
while read -r kind tag; do
  [[ " ${allowed[*]} " == *" $tag "* ]] || fail "lintian $kind $tag"
done < <(sed -n 's/^\([EW]\): [^ ]*: \([^ ]*\).*/\1 \2/p' "$work/lintian.txt")

# The AppStream data (no network: the screenshot's address is not fetched) and the desktop entry.
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[[ -f "${metainfo[0]}" ]] || fail "no AppStream data in /usr/share/metainfo"
for file in "${metainfo[@]}"; do
  appstreamcli validate --no-net "$file" || fail "appstreamcli validate $(basename "$file")"
  grep -q '<screenshot type="default">' "$file" || fail "$(basename "$file") has no screenshot"
  grep -q "<release version=\"$version\"" "$file" || fail "$(basename "$file") lacks release $version"
done
desktop-file-validate "$root/usr/share/applications/twticker.desktop" || fail "desktop entry"

# A man page for every program and one for set.ini, each clean and found by name.
pages=(man1/twticker.1 man5/twticker-settings.5 man1/quote-sim.1)
[[ -x "$root/usr/bin/quote-relay" ]] && pages+=(man1/quote-relay.1)
for page in "${pages[@]}"; do
  file=$root/usr/share/man/$page.gz
  [[ -f "$file" ]] || { fail "no /usr/share/man/$page.gz"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$file" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "man warns on $page: $warnings"
  name=${page#man?/}
  name=${name%.?}
  section=${page##*.}
  shown=$(MANPATH="$root/usr/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat "$section" "$name" \
    2>&1) || fail "man $section $name: $shown"
  if ! grep -q "^NAME" <<<"$shown" || ! grep -q "^ *$name - " <<<"$shown"; then
    fail "man $section $name does not start with its name"
  fi
done
shown=$(MANPATH="$root/usr/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat twticker 2>&1)
for place in "--config" "XDG_CONFIG_HOME/twticker/set.ini" "XDG_CONFIG_DIRS" \
  "/etc/xdg/twticker/set.ini"; do
  grep -q -- "$place" <<<"$shown" || fail "man twticker does not name $place"
done
shown=$(MANPATH="$root/usr/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat twticker-settings 2>&1)
for key in "\[All\]" "Host=HOST" "Colors=1" "CODE=LOW,HIGH" "Move=N" "Limit=1" "Halt=1"; do
  grep -q -- "$key" <<<"$shown" || fail "man twticker-settings does not name $key"
done

# Debian's changelog, compressed as Debian does, newest entry for this version.
changelog=$root/usr/share/doc/twticker/changelog.gz
if [[ -f "$changelog" ]]; then
  zcat "$changelog" >"$work/changelog"
  got=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
  [[ "$got" == "$version" ]] || fail "changelog's newest version is $got, not $version"
else
  fail "no /usr/share/doc/twticker/changelog.gz"
fi

((failures == 0)) && echo "PASS: lintian, appstreamcli, desktop-file-validate, man and changelog"
((failures == 0))
