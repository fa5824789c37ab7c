#!/usr/bin/env bash
# Load run of the inbound webhook: wrk against the listener on 127.0.0.1, driven by the harness
# (the real handler and router, an instant scripted runner). Goal: 64 connections for 30 s, at
# least 5,000 requests/s, p99 under 10 ms, no socket errors or non-2xx, every completed request
# routed exactly once. Not part of `make test`.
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

work=$(mktemp -d)
harness_pid=""
cleanup() {
  if [ -n "$harness_pid" ] && kill -0 "$harness_pid" 2>/dev/null; then kill -TERM "$harness_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$BUILD/bench/inbound_webhook_load_harness" --folder "$work" --port "$PORT" --stores "$STORES" \
  --requests "$REQUESTS" --threads "$THREADS" >"$work/harness.out" &
harness_pid=$!
for _ in $(seq 1 600); do
  [ -f "$work/ready" ] && break
  kill -0 "$harness_pid" 2>/dev/null || { echo "harness ended early" >&2; exit 1; }
  sleep 0.1
done

VELNOR_LOAD_REQUESTS="$work" wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency \
  -s "$root/bench/inbound_webhook_load/signed_requests.lua" "http://127.0.0.1:$PORT/" | tee "$work/wrk.out"

kill -TERM "$harness_pid"
wait "$harness_pid"
harness_pid=""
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
[ "$ok" -eq 1 ] && echo "PASS"
