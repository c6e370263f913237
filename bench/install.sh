#!/usr/bin/env bash
# Install workflow benchmark: the time from pressing Install to the finish
# page for a 64 MiB product on loopback, split into the source trial, the
# download, the digest check and the product installation, next to the
# download engine alone (copperleaf-fetch) on the same file.
#   bench/install.sh [BUILD_FOLDER]      (default: build/)
# Environment: RUNS (default 3), SIZE_MIB (default 64),
#              BENCH_WORK (default /var/tmp/copperleaf-install-bench).
# The product is the demo product installer padded with random bytes to
# SIZE_MIB (data after an ELF program's end is never loaded, so it still
# installs). Two maker-servers on free loopback ports: one serves the file
# (HTTPS primary, HTTP mirror), the other answers the configuration query with
# its addresses and MD5 and collects the events. The installer runs on a
# private X server, driven by tools/demo-autopilot, with every folder in the
# work folder; each run starts afresh (no earlier download to resume).
# Phases come from the run log's time stamps (milliseconds):
#   trial    = the " Speed-Test Totally Take " value (Install pressed -> source chosen)
#   download = source chosen -> " Download Totally Take " line
#   digest   = that line -> " [Download File Path]: " (the check happens between them)
#   install  = " [Start Install CmdLine]: " -> " Install Totally Take " (finish page posted)
#   total    = trial + download + digest + install (+ the small steps between)
# Target: the installer's download phase takes at most 1.5 x the engine alone
# + 0.5 s (the window's progress display must not slow the engine).
# Prints the medians and PASS or FAIL; exits 0 only on PASS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-3}
size_mib=${SIZE_MIB:-64}
work=${BENCH_WORK:-/var/tmp/copperleaf-install-bench}

setup=$build/src/Common/copperleaf-setup
maker=$build/tools/maker-server/maker-server
fetch=$build/tools/copperleaf-fetch/copperleaf-fetch
shot=$build/tools/demo-autopilot/copperleaf-screenshot
product=$(sed -n 's/^COPPERLEAF_DEMO_PRODUCT_FILE:INTERNAL=//p' "$build/CMakeCache.txt")
certs=$build/tools/maker-server/testcert
for tool in "$setup" "$maker" "$fetch" "$product" /usr/bin/xvfb-run /usr/bin/xdotool; do
  [ -e "$tool" ] || { echo "missing $tool (build the tree, run scripts/install-deps)" >&2; exit 2; }
done

mkdir -p "$work/www"
name=$(basename "$product")
big=$work/www/$name
bytes=$((size_mib * 1048576))
if [ "$(stat -c %s "$big" 2>/dev/null || echo 0)" != "$bytes" ] || [ "$product" -nt "$big" ]; then
  echo "making a $size_mib MiB product installer in $work/www"
  cp "$product" "$big.tmp"
  head -c $((bytes - $(stat -c %s "$product"))) /dev/urandom >>"$big.tmp"
  mv "$big.tmp" "$big"
fi
md5=$(md5sum "$big" | cut -d' ' -f1)

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# start_server LOG ARGS...: starts maker-server, waits for "ready".
start_server() {
  local log=$1
  shift
  "$maker" --root "$work/www" "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q '^ready' "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "maker-server did not start: $(cat "$log")" >&2
  exit 2
}
start_server "$work/files.log" --port 0 --https-port 0 --cert "$certs/server.pem" --key "$certs/server.key" \
  --product="$big"
http_port=$(awk '/^http port/{print $3}' "$work/files.log")
https_port=$(awk '/^https port/{print $3}' "$work/files.log")
# The installer takes a configuration answer only over verified https.
start_server "$work/services.log" --port 0 --https-port 0 --cert "$certs/server.pem" --key "$certs/server.key" \
  --product="$big" --download-origin="https://127.0.0.1:$https_port" --mirror-origin="http://127.0.0.1:$http_port"
services="https://127.0.0.1:$(awk '/^https port/{print $3}' "$work/services.log")"

# Milliseconds of the day of a run-log line ("2026-12-16 16:52:19,123--[Thread]...").
stamp() { awk -v m="$2" 'index($0, m) { split($2, t, /[:,]/); print ((t[1] * 60 + t[2]) * 60 + t[3]) * 1000 + substr(t[4], 1, 3); exit }' "$1"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/phases.txt"
for run in $(seq "$runs"); do
  box=$work/run
  rm -rf "$box"
  mkdir -p "$box/tmp" "$box/state" "$box/programs" "$box/data" "$box/shots"
  if ! TMPDIR=$box/tmp COPPERLEAF_STATE_DIR=$box/state COPPERLEAF_PROGRAM_FILES=$box/programs \
    XDG_DATA_HOME=$box/data COPPERLEAF_CA_FILE=$certs/ca.pem \
    COPPERLEAF_SOFTWARE_LOG_URL=$services/downloads/service/softwarelog.txt \
    COPPERLEAF_LOG_SERVER_URL=$services COPPERLEAF_GEOLOCATION_URL=$services/geolocation/csv \
    COPPERLEAF_COLLECTOR_URL=$services/collect COPPERLEAF_DEMO_PRODUCT_RECORD=$box/product-starts.txt \
    PATH=$root/tools/demo-autopilot/bin:$PATH \
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
    "$root/tools/demo-autopilot/autopilot.sh" --installer "$setup" --output "$box/shots" \
    --record "$box/product-starts.txt" >"$box/autopilot.txt" 2>&1; then
    cat "$box/autopilot.txt" >&2
    echo "run $run: the installer did not complete" >&2
    exit 1
  fi
  log=$(ls -t "$box/tmp/Copperleaf Phone Salvage/"*.log | head -n 1)
  trial=$(grep -F ' Speed-Test Totally Take ' "$log" | sed 's/.*Take \([0-9.]*\) ms.*/\1/' | cut -d. -f1)
  t1=$(stamp "$log" ' Speed-Test Totally Take ')
  t2=$(stamp "$log" ' Download Totally Take ')
  t3=$(stamp "$log" ' [Download File Path]: ')
  t4=$(stamp "$log" ' [Start Install CmdLine]: ')
  t5=$(stamp "$log" ' Install Totally Take ')
  cmp -s "$big" "$box/tmp/Copperleaf Phone Salvage/"*8.3.0.0.exe || { echo "run $run: download differs" >&2; exit 1; }
  used=$(sed -n 's/.* UrlUsed [0-9]* //p' "$log" | tail -n 1)
  echo "$trial $((t2 - t1)) $((t3 - t2)) $((t5 - t4)) $((trial + t5 - t1))" >>"$work/phases.txt"
  echo "run $run: trial ${trial} ms, download $((t2 - t1)) ms, digest $((t3 - t2)) ms, install $((t5 - t4)) ms ($used)"
done
# The engine alone fetches from the address the last run chose.
url=${used:-https://127.0.0.1:$https_port/downloads/$name}

: >"$work/engine.txt"
for run in $(seq "$runs"); do
  rm -f "$work/engine.bin" "$work/engine.bin.xml" "$work/engine.bin.db"
  start=$(date +%s%3N)
  COPPERLEAF_CA_FILE=$certs/ca.pem "$fetch" "$url" "$work/engine.bin" >/dev/null
  echo $(($(date +%s%3N) - start)) >>"$work/engine.txt"
done
cmp -s "$big" "$work/engine.bin" || { echo "the engine's download differs" >&2; exit 1; }

col() { awk -v c="$1" '{ print $c }' "$work/phases.txt" | median; }
engine=$(median <"$work/engine.txt")
download=$(col 2)
printf '%-36s %10s\n' "phase (median of $runs runs, $size_mib MiB)" "ms"
printf '%-36s %10s\n' "trial (Install -> source chosen)" "$(col 1)" "download" "$download" \
  "digest" "$(col 3)" "install (product installer)" "$(col 4)" "total (Install -> finish page)" "$(col 5)" \
  "engine alone (copperleaf-fetch)" "$engine"
echo "address: $url"
limit=$(awk -v e="$engine" 'BEGIN { print e * 1.5 + 500 }')
if awk -v d="$download" -v l="$limit" 'BEGIN { exit !(d <= l) }'; then
  echo "PASS: download $download ms <= 1.5 x engine + 500 ms = $limit ms"
else
  echo "FAIL: download $download ms > 1.5 x engine + 500 ms = $limit ms"
  exit 1
fi
