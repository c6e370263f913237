#!/usr/bin/env bash
# scripts/check-package against a package source it cannot use: a closed port
# (refused at once) and a server that takes the connection but never answers
# (only the time limit ends the wait). Each must end soon, with status 1 and a
# message that names the source, before anything long (mmdebstrap, the
# build) starts.
#   tests/packaging/CheckPackageUnreachableTest.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../scripts/check-package
scratch=$(mktemp -d)
silent_pid=""
trap '[ -n "$silent_pid" ] && kill "$silent_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
# Any file stands for the package: the check must stop before using it.
touch "$scratch/copperleaf-setup_0-1_amd64.deb"
failures=0 passed=0

# A listening socket that is never accepted: the kernel completes the
# connection, and no byte ever comes back.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print(s.getsockname()[1], flush=True)
time.sleep(300)' >"$scratch/silent-port" &
silent_pid=$!
for _ in $(seq 50); do [ -s "$scratch/silent-port" ] && break; sleep 0.1; done
silent_port=$(cat "$scratch/silent-port")
# A port nobody listens on: bind one, note it, close it.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

run_case() {  # run_case NAME MIRROR LIMIT_SECONDS
  local name=$1 mirror=$2 limit=$3 status=0 began=$SECONDS
  COPPERLEAF_PACKAGE_MIRROR=$mirror COPPERLEAF_NETWORK_TIMEOUT=3 COPPERLEAF_CHECK_ROOT=$scratch/work \
    timeout 120 "$check" "$scratch/copperleaf-setup_0-1_amd64.deb" >"$scratch/out" 2>&1 || status=$?
  local took=$((SECONDS - began))
  if [ "$status" -eq 1 ] && [ "$took" -le "$limit" ] &&
     grep -q "FAILED: the Debian package source $mirror cannot be reached within 3s" "$scratch/out" &&
     [ ! -e "$scratch/work/building" ]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    echo "FAIL $name: status $status after ${took}s"
    sed 's/^/  | /' "$scratch/out"
  fi
}
run_case "closed port" "http://127.0.0.1:$closed_port/debian" 10
run_case "silent server" "http://127.0.0.1:$silent_port/debian" 15

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
