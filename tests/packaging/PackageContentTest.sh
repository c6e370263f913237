#!/usr/bin/env bash
# Looks inside the .deb that scripts/package made: the libraries a clean
# desktop lacks are among its dependencies, every menu icon has the size its
# folder names, the program is stripped and executable, the manual page
# formats without warnings, and lintian finds no errors.
#   tests/packaging/PackageContentTest.sh [PACKAGE.deb]   (default dist/copperleaf-setup_*.deb)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=${1:-$(ls "$here"/../../dist/copperleaf-setup_*.deb 2>/dev/null | head -n 1 || true)}
[ -f "$deb" ] || { echo "no package: run scripts/package first"; echo "0 passed, 1 failed"; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
failures=0 passed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failures=$((failures + 1)); echo "FAIL $what"; fi
}

# The libraries whose absence kept the bare program from starting, and the
# desktop libraries it links: all named by the package.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libtinyxml2-9 libzip4 libcurl4 libgtk-3-0 libssl3; do
  check "Depends names $library ($depends)" grep -qE "(^|, )$library( |,|$)" <<<"$depends"
done

icon_sizes_match() {
  local png size found=0
  for png in "$tree"/usr/share/icons/hicolor/*x*/apps/copperleaf-setup.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(identify -format '%wx%h' "$png")" = "$size" ] || { echo "  $png is not $size"; return 1; }
    found=$((found + 1))
  done
  [ "$found" -ge 6 ] || { echo "  only $found icon sizes"; return 1; }
}
check "every hicolor icon has its folder's size" icon_sizes_match
check "the scalable icon is there" test -s "$tree/usr/share/icons/hicolor/scalable/apps/copperleaf-setup.svg"

program=$tree/usr/bin/copperleaf-setup
check "the program is executable" test -x "$program"
check "the program is stripped" bash -c "! readelf -S '$program' | grep -q '\.debug_info'"
check "the desktop entry is valid" desktop-file-validate "$tree/usr/share/applications/copperleaf-setup.desktop"
check "the desktop entry starts the packaged program" \
  grep -qx 'Exec=copperleaf-setup' "$tree/usr/share/applications/copperleaf-setup.desktop"
manual_clean() {
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$tree/usr/share/man/man1/copperleaf-setup.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "  $warnings"; return 1; }
}
check "the manual page formats without warnings" manual_clean
check "lintian finds no errors" bash -c "lintian --fail-on error '$deb' >/dev/null 2>&1"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
