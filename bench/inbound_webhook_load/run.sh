#!/usr/bin/env bash
# Load run of the inbound webhook: wrk against the listener on 127.0.0.1, driven by the harness
# (the real handler and router, an instant scripted runner). Goal: 64 connections for 30 s, at
# least 5,000 requests/s, p99 under 10 ms, no socket errors or non-2xx, every completed request
# routed exactly once. Then, against a fresh harness, 300 connections trickle one byte of a head a
# second while signed requests are sent: each must be answered 200 within a second, and no slow
# connection refused before its head deadline (inbound_webhook_slow_heads, about 4 s). Not part
# of `make test`.
#
#   bench/inbound_webhook_load/run.sh                 in-memory stores
#   STORES=file bench/inbound_webhook_load/run.sh     the JSON file stores
#
# BUILD (default build-release, configured and built here when missing), CONNECTIONS, DURATION,
# THREADS, REQUESTS and PORT can be set. Each wrk thread gets REQUESTS/THREADS distinct requests,
# enough for one thread alone at 20,000 requests/s for 30 s; a thread that runs out shows as non-2xx.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$root/build-release}
STORES=${STORES:-memory}
CONNECTIONS=${CONNECTIONS:-64}
DURATION=${DURATION:-30s}
THREADS=${THREADS:-4}
REQUESTS=${REQUESTS:-2400000}
PORT=${PORT:-18788}

if [ ! -x "$BUILD/bench/inbound_webhook_load_harness" ]; then
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$root" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELNOR_WITH_TESTS=OFF
  fi
  cmake --build "$BUILD" --target inbound_webhook_load_harness
fi
if [ ! -x "$BUILD/bench/inbound_webhook_slow_heads" ]; then
  cmake --build "$BUILD" --target inbound_webhook_slow_heads
fi

work=$(mktemp -d)
harness_pid=""
cleanup() {
  if [ -n "$harness_pid" ] && kill -0 "$harness_pid" 2>/dev/null; then kill -TERM "$harness_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# start_harness FOLDER REQUESTS THREADS: starts a harness and waits until it listens.
start_harness() {
  "$BUILD/bench/inbound_webhook_load_harness" --folder "$1" --port "$PORT" --stores "$STORES" \
    --requests "$2" --threads "$3" >"$1/harness.out" &
  harness_pid=$!
  for _ in $(seq 1 600); do
    [ -f "$1/ready" ] && return 0
    kill -0 "$harness_pid" 2>/dev/null || { echo "harness ended early" >&2; exit 1; }
    sleep 0.1
  done
}
stop_harness() {
  kill -TERM "$harness_pid"
  wait "$harness_pid"
  harness_pid=""
}

start_harness "$work" "$REQUESTS" "$THREADS"

VELNOR_LOAD_REQUESTS="$work" wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency \
  -s "$root/bench/inbound_webhook_load/signed_requests.lua" "http://127.0.0.1:$PORT/" | tee "$work/wrk.out"

stop_harness
cat "$work/harness.out"

result=$(grep '^RESULT' "$work/wrk.out")
routed=$(grep '^ROUTED' "$work/harness.out")
value() { sed -n "s/.*[ ]$1=\([0-9]*\).*/\1/p" <<<" $2"; }
requests=$(value requests "$result")
duration_us=$(value duration_us "$result")
errors=$(( $(value connect_errors "$result") + $(value read_errors "$result") +
           $(value write_errors "$result") + $(value timeouts "$result") ))
non2xx=$(value non_2xx "$result")
p99_us=$(value p99_us "$result")
total=$(value total "$routed")
duplicates=$(value duplicates "$routed")
rate=$(( requests * 1000000 / duration_us ))

echo "stores=$STORES requests/s=$rate p99=${p99_us}us socket_errors=$errors non_2xx=$non2xx" \
  "completed=$requests routed=$total duplicates=$duplicates"
ok=1
[ "$rate" -ge 5000 ] || { echo "FAIL: under 5,000 requests/s"; ok=0; }
[ "$p99_us" -lt 10000 ] || { echo "FAIL: p99 not under 10 ms"; ok=0; }
[ "$errors" -eq 0 ] || { echo "FAIL: socket errors"; ok=0; }
[ "$non2xx" -eq 0 ] || { echo "FAIL: non-2xx answers"; ok=0; }
[ "$duplicates" -eq 0 ] || { echo "FAIL: a request was routed twice"; ok=0; }
# Requests wrk had sent when its time ran out are routed without being counted as completed.
[ "$total" -ge "$requests" ] && [ "$total" -le $(( requests + CONNECTIONS )) ] ||
  { echo "FAIL: routed $total for $requests completed"; ok=0; }

# Slow heads beside signed requests, on a harness of their own.
mkdir -p "$work/slow"
start_harness "$work/slow" 1000 1
"$BUILD/bench/inbound_webhook_slow_heads" --port "$PORT" --connections 300 ||
  { echo "FAIL: signed requests not answered while slow heads ran"; ok=0; }
stop_harness

[ "$ok" -eq 1 ] && echo "PASS"
