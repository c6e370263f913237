#!/usr/bin/env bash
# Download engine benchmark: copperleaf-fetch against aria2c (10 connections)
# and curl (one connection) on one random file, then checkMD5 against md5sum.
#   bench/download.sh [BUILD_FOLDER]      (default: build/)
# Environment: RUNS (default 5), SIZE_MIB (default 512),
#              BENCH_WORK (default /var/tmp/copperleaf-bench), SKIP_THROTTLED=1.
# Cases: (a) unthrottled from nginx on loopback (own configuration, stopped by
# PID); (b) 4 MB/s per TCP connection from maker-server's token bucket (starts
# empty, lasts across keep-alive requests). curl is left out of (b): one
# connection at 4 MB/s measures only the limit. Each figure is the median of
# RUNS runs timed with /usr/bin/time; deleting the output is not timed.
# Prints wall seconds, CPU seconds (user+sys), peak RSS, the ratios and
# PASS/FAIL per target; exits 0 only when every target passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
size_mib=${SIZE_MIB:-512}
work=${BENCH_WORK:-/var/tmp/copperleaf-bench}
rate=4000000

fetch=$build/tools/copperleaf-fetch/copperleaf-fetch
maker=$build/tools/maker-server/maker-server
md5check=$build/bench/engine/copperleaf-md5-check
for tool in "$fetch" "$maker" "$md5check" /usr/sbin/nginx /usr/bin/aria2c /usr/bin/curl /usr/bin/time; do
  [ -x "$tool" ] || { echo "missing $tool (build the tree, run scripts/install-deps)" >&2; exit 2; }
done

mkdir -p "$work/www" "$work/out" "$work/nginx"
payload=$work/www/payload.bin
bytes=$((size_mib * 1048576))
if [ "$(stat -c %s "$payload" 2>/dev/null || echo 0)" != "$bytes" ]; then
  echo "making a $size_mib MiB random file in $work/www"
  head -c "$bytes" /dev/urandom > "$payload"
fi
md5=$(md5sum "$payload" | cut -d' ' -f1)
out=$work/out/payload.bin

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# nginx in the foreground of its own process, from its own configuration.
nginx_port=0
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 30000))
  cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
$([ "$(id -u)" = 0 ] && echo "user root root;")
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 100000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
  /usr/sbin/nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
  npid=$!
  for _ in $(seq 50); do
    curl -s -o /dev/null -r 0-0 "http://127.0.0.1:$port/payload.bin" && { nginx_port=$port; break; }
    sleep 0.1
  done
  if [ "$nginx_port" != 0 ]; then pids+=("$npid"); break; fi
  kill "$npid" 2>/dev/null || true
done
[ "$nginx_port" != 0 ] || { echo "nginx did not start" >&2; exit 1; }

"$maker" --root "$work/www" --rate "$rate" > "$work/maker.out" 2>&1 &
pids+=("$!")
for _ in $(seq 50); do grep -q '^ready' "$work/maker.out" 2>/dev/null && break; sleep 0.1; done
maker_port=$(awk '/^http port/{print $3}' "$work/maker.out")

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# measure LABEL COMMAND...: RUNS timed runs; sets WALL CPU RSS (medians).
measure() {
  local label=$1; shift
  local walls=() cpus=() rsss=()
  for _ in $(seq "$runs"); do
    rm -f "$out" "$out.xml" "$out.db" "$out.aria2"
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" > /dev/null 2>&1 || {
      echo "$label failed" >&2; exit 1; }
    read -r w u s m < "$work/time.txt"
    walls+=("$w"); cpus+=("$(echo "$u + $s" | bc -l)"); rsss+=("$m")
  done
  if [ -f "$out" ] && [ "$(md5sum "$out" | cut -d' ' -f1)" != "$md5" ]; then
    echo "$label: the downloaded file does not verify" >&2; exit 1
  fi
  WALL=$(printf '%s\n' "${walls[@]}" | median)
  CPU=$(printf '%s\n' "${cpus[@]}" | median)
  RSS=$(printf '%s\n' "${rsss[@]}" | median)
  printf '| %-34s | %8.2f | %8.2f | %8.1f | %8.1f |\n' "$label" "$WALL" "$CPU" \
    "$(echo "$RSS / 1024" | bc -l)" "$(echo "$bytes / 1000000 / $WALL" | bc -l)"
}

status=0
check() {  # check DESCRIPTION CONDITION(bc)
  if [ "$(echo "$2" | bc -l)" = 1 ]; then echo "PASS $1"; else echo "FAIL $1"; status=1; fi
}

aria=(aria2c -x10 -s10 -k1M --file-allocation=none -q --allow-overwrite=true
  --auto-file-renaming=false --summary-interval=0 -d "$work/out" -o payload.bin)

echo "download benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $size_mib MiB, median of $runs runs, $(nproc) cores"
echo
echo "| case / tool                        | wall s   | CPU s    | RSS MiB  | MB/s     |"
echo "|------------------------------------|----------|----------|----------|----------|"
url=http://127.0.0.1:$nginx_port/payload.bin
measure "(a) nginx: copperleaf-fetch" "$fetch" "$url" "$out"
ew=$WALL; ec=$CPU; er=$RSS
measure "(a) nginx: aria2c -x10 -s10 -k1M" "${aria[@]}" "$url"
aw=$WALL; ac=$CPU
measure "(a) nginx: curl" curl -s -o "$out" "$url"
cw=$WALL

if [ "${SKIP_THROTTLED:-0}" != 1 ]; then
  url=http://127.0.0.1:$maker_port/payload.bin
  measure "(b) 4 MB/s/conn: copperleaf-fetch" "$fetch" "$url" "$out"
  etw=$WALL
  measure "(b) 4 MB/s/conn: aria2c" "${aria[@]}" "$url"
  atw=$WALL
fi

# The digest: page cache warm (the payload was just read by the servers).
cat "$payload" > /dev/null
measure "checkMD5 (copperleaf-md5-check)" "$md5check" "$payload" "$md5"
mw=$WALL; mr=$RSS
measure "md5sum" md5sum "$payload"
sw=$WALL
echo
printf 'engine/aria2c wall %.2f, engine/curl wall %.2f, engine/aria2c CPU %.2f\n' \
  "$(echo "$ew / $aw" | bc -l)" "$(echo "$ew / $cw" | bc -l)" "$(echo "$ec / $ac" | bc -l)"
check "unthrottled wall <= 0.6 x aria2c" "$ew <= 0.6 * $aw"
check "unthrottled wall <= 1.5 x curl" "$ew <= 1.5 * $cw"
check "unthrottled CPU <= 1.0 x aria2c" "$ec <= $ac"
check "peak RSS <= 32 MiB" "$er <= 32 * 1024"
if [ "${SKIP_THROTTLED:-0}" != 1 ]; then
  printf 'throttled: engine %.1f MB/s, aria2c %.1f MB/s, ratio %.2f\n' \
    "$(echo "$bytes / 1000000 / $etw" | bc -l)" "$(echo "$bytes / 1000000 / $atw" | bc -l)" \
    "$(echo "$atw / $etw" | bc -l)"
  check "throttled >= 36 MB/s" "$bytes / 1000000 / $etw >= 36"
  check "throttled >= 0.95 x aria2c" "$atw / $etw >= 0.95"
fi
printf 'checkMD5/md5sum throughput %.2f\n' "$(echo "$sw / $mw" | bc -l)"
check "checkMD5 >= 0.9 x md5sum" "$sw / $mw >= 0.9"
check "checkMD5 peak RSS <= 32 MiB" "$mr <= 32 * 1024"
exit $status
