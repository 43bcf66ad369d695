#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` from the build tree, then dpkg-deb shows the dependencies
# that dpkg-shlibdeps found and the files (the man pages and the changelog among them), the
# desktop entry inside is valid with Exec /usr/bin/twticker, and apt accepts the package for
# installing (simulated, nothing changes).
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is missing (scripts/setup installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/twticker_"$version"_*.deb)
echo "built $(basename "$deb")"

dpkg-deb --info "$deb" >"$work/info"
cat "$work/info"
grep -q '^ Package: twticker$' "$work/info" || fail "package name"
grep -q "^ Version: $version\$" "$work/info" || fail "version"
depends=$(sed -n 's/^ Depends: //p' "$work/info")
# Found in the programs' shared libraries, not written by hand.
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ "$depends" == *"$library "* || "$depends" == *"$library," || "$depends" == *"$library" ]] ||
    fail "Depends lacks $library: $depends"
done

dpkg-deb --contents "$deb" | awk '{print $6}' >"$work/contents"
for path in ./usr/bin/twticker ./usr/bin/quote-sim ./usr/share/applications/twticker.desktop \
  ./usr/share/icons/hicolor/16x16/apps/twticker.png ./usr/share/icons/hicolor/32x32/apps/twticker.png \
  ./usr/share/icons/hicolor/48x48/apps/twticker.png ./usr/share/icons/hicolor/64x64/apps/twticker.png \
  ./usr/share/icons/hicolor/scalable/apps/twticker.svg ./usr/share/doc/twticker/copyright \
  ./usr/share/doc/twticker/changelog.gz ./usr/share/man/man1/twticker.1.gz \
  ./usr/share/man/man5/twticker-settings.5.gz ./usr/share/man/man1/quote-sim.1.gz; do
  grep -qx -- "$path" "$work/contents" || fail "$path is not in the package"
done
# The ticker's catalogues, when the build made them.
if [[ -f $build/src/app/translations/twticker_zh_TW.qm ]]; then
  for language in zh_TW en; do
    path=./usr/share/twticker/translations/twticker_$language.qm
    grep -qx -- "$path" "$work/contents" || fail "$path is not in the package"
  done
fi
echo "ok: dependencies and files"

dpkg-deb -x "$deb" "$work/root"
entry=$work/root/usr/share/applications/twticker.desktop
desktop-file-validate "$entry" || fail "desktop entry"
grep -qx 'Exec=/usr/bin/twticker' "$entry" || fail "$(grep '^Exec=' "$entry")"
grep -qx 'License: Expat' "$work/root/usr/share/doc/twticker/copyright" || fail "licence"
echo "ok: desktop entry and licence"

# apt resolves the package's dependencies as it would for `apt install ./twticker_*.deb`.
if apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
  grep -q '^Inst twticker ' "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install it"; }
  echo "ok: apt-get install --simulate $(basename "$deb")"
else
  cat "$work/apt.log"
  fail "apt-get refused the package"
fi
