#!/usr/bin/env bash
# Tests packaging/debian-sources.sh against apt folders written here: both
# file forms, other releases, disabled and foreign-key entries.
#   tests/packaging/DebianSourcesTest.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../packaging/debian-sources.sh"
apt=$(mktemp -d)
trap 'rm -rf "$apt"' EXIT
mkdir -p "$apt/sources.list.d"
failures=0 passed=0

expect() {  # expect NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "${2//$'\n'/ | }" "${3//$'\n'/ | }"
  fi
}
reset() { rm -f "$apt/sources.list" "$apt"/sources.list.d/*; }

# One-line form: options, comments, deb-src, another release, a foreign key.
reset
cat >"$apt/sources.list" <<'LIST'
# a comment
deb http://mirror.example/debian bookworm main contrib   # trailing comment
deb-src http://mirror.example/debian bookworm main
deb [arch=amd64] http://mirror.example/debian bookworm-updates main
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.example/debian-security bookworm-security main
deb [signed-by=/usr/share/keyrings/vendor.gpg] http://vendor.example/apt bookworm main
deb http://mirror.example/debian trixie main
deb http://vendor.example/apt cloud-sdk-bookworm main
LIST
expect "one-line form" "http://mirror.example/debian bookworm main contrib
http://mirror.example/debian bookworm-updates main
http://security.example/debian-security bookworm-security main" "$(debian_sources bookworm "$apt")"

# deb822 form: several URIs and suites, disabled paragraphs, inline and foreign keys.
reset
cat >"$apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb deb-src
# http://snapshot.example/archive/debian/20250520T000000Z
URIs: http://a.example/debian http://b.example/debian
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://src.example/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://off.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: http://inline.example/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 -----END PGP PUBLIC KEY BLOCK-----
SOURCES
cat >"$apt/sources.list.d/vendor.sources" <<'SOURCES'
Types: deb
URIs: https://vendor.example/node
Suites: nodistro
Components: main
SOURCES
cat >"$apt/sources.list.d/old.list.disabled" <<'LIST'
deb http://disabled.example/debian bookworm main
LIST
expect "deb822 form" "http://a.example/debian bookworm main non-free-firmware
http://a.example/debian bookworm-updates main non-free-firmware
http://b.example/debian bookworm main non-free-firmware
http://b.example/debian bookworm-updates main non-free-firmware" "$(debian_sources bookworm "$apt")"

# Both forms together: the one-line files come first.
echo "deb http://c.example/debian bookworm main" >"$apt/sources.list.d/extra.list"
expect "both forms" "http://c.example/debian bookworm main" "$(debian_sources bookworm "$apt" | head -n 1)"

# Nothing usable: no output, success.
reset
expect "no sources" "" "$(debian_sources bookworm "$apt")"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
