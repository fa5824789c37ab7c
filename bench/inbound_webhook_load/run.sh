#!/usr/bin/env bash
# Load run of the inbound webhook: wrk against the listener on 127.0.0.1, driven by the harness
# (the real handler and router, an instant scripted runner). Goal at saturation: 64 connections
# for 30 s, at least 5,000 requests/s, no socket errors or non-2xx, every completed request
# routed exactly once. Then, against a fresh harness, the paced run: 5,000 requests/s for 30 s
# sent by the clock (inbound_webhook_paced, open loop, each answer timed from when its request
# was due), goal p99 under 10 ms with every request answered 2xx. Then, against a fresh harness, 600 connections trickle one byte of a head a
# second and 600 more send a whole head declaring a 100,000-byte body and trickle one byte of it a
# second (1,200, past the 1,024 waiting places), while signed requests are sent: each must be
# answered 200 within a second, and no slow connection refused before its deadline beyond those
# that gave their place to a newer connection (inbound_webhook_slow_heads, about 4 s). Not part
# of `make test`.
#
# With the file stores (STORES=file) the goal is at least 2,000 requests/s at saturation and p99
# under 50 ms paced at 2,000 requests/s; then the paced run again while the disk stalls every
# flush for DISK_STALLS ms (100 by default) at the start of each second, as a busy device holds
# the send log's and the thread file's: every request answered 2xx, p99 under the stall plus 50
# ms. A last step kills the listener with SIGKILL while 64 connections send, then checks that
# every request answered "replied" before the kill is in the thread file and the send log
# (inbound_webhook_kill_check).
#
#   bench/inbound_webhook_load/run.sh                 in-memory stores
#   STORES=file bench/inbound_webhook_load/run.sh     the JSON file stores
#   PACED=only bench/inbound_webhook_load/run.sh      only the paced run (PACED=0: without it)
#
# PACED_RATE (requests/s) and PACED_SECONDS set the paced run. BUILD (default build-release, configured and built here when missing), CONNECTIONS, DURATION,
# THREADS, REQUESTS, CEILING and PORT can be set; TIMINGS=1 has the load run's harness print
# where its handler's time went (TIMING lines). The pool of distinct requests is sized from the
# duration: CEILING requests/s (110,000 in memory, 60,000 with the file stores) for the whole
# run, split over the wrk threads; a run that exhausts it says so instead of counting replays.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$root/build-release}
STORES=${STORES:-memory}
CONNECTIONS=${CONNECTIONS:-64}
DURATION=${DURATION:-30s}
THREADS=${THREADS:-4}
PORT=${PORT:-18788}
PACED=${PACED:-1}
PACED_SECONDS=${PACED_SECONDS:-30}
DISK_STALLS=${DISK_STALLS:-100}
case "$DURATION" in
  *m) seconds=$(( ${DURATION%m} * 60 )) ;;
  *s) seconds=${DURATION%s} ;;
  *) seconds=$DURATION ;;
esac
if [ "$STORES" = file ]; then
  CEILING=${CEILING:-60000} min_rate=2000 max_p99_us=50000 PACED_RATE=${PACED_RATE:-2000}
else
  CEILING=${CEILING:-110000} min_rate=5000 max_p99_us=10000 PACED_RATE=${PACED_RATE:-5000}
fi
REQUESTS=${REQUESTS:-$(( seconds * CEILING ))}
echo "request pool: $REQUESTS distinct requests, enough for $CEILING requests/s over ${seconds} s"

if [ ! -x "$BUILD/bench/inbound_webhook_load_harness" ]; then
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$root" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELNOR_WITH_TESTS=OFF
  fi
  cmake --build "$BUILD" --target inbound_webhook_load_harness
fi
for tool in inbound_webhook_slow_heads inbound_webhook_kill_check inbound_webhook_paced; do
  [ -x "$BUILD/bench/$tool" ] || cmake --build "$BUILD" --target "$tool"
done

work=$(mktemp -d)
harness_pid=""
cleanup() {
  if [ -n "$harness_pid" ] && kill -0 "$harness_pid" 2>/dev/null; then kill -TERM "$harness_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# start_harness FOLDER REQUESTS THREADS [HARNESS OPTIONS]: starts a harness and waits until it
# listens.
start_harness() {
  "$BUILD/bench/inbound_webhook_load_harness" --folder "$1" --port "$PORT" --stores "$STORES" \
    --requests "$2" --threads "$3" "${@:4}" >"$1/harness.out" &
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

value() { sed -n "s/.*[ ]$1=\([0-9]*\).*/\1/p" <<<" $2"; }
ok=1

# paced LABEL MAX_P99_US [HARNESS OPTIONS]: the listener at a fixed rate, on a harness of its own.
paced() {
  local label=$1 limit=$2
  shift 2
  local folder="$work/paced-$label" pool=$(( PACED_RATE * PACED_SECONDS + 1000 ))
  mkdir -p "$folder"
  if [ "${TIMINGS:-0}" = 1 ]; then
    start_harness "$folder" "$pool" 1 --timings 1 "$@"
  else
    start_harness "$folder" "$pool" 1 "$@"
  fi
  "$BUILD/bench/inbound_webhook_paced" --folder "$folder" --port "$PORT" --rate "$PACED_RATE" \
    --seconds "$PACED_SECONDS" | tee "$folder/paced.out"
  stop_harness
  cat "$folder/harness.out"
  local line p99 failed refused
  line=$(grep '^PACED' "$folder/paced.out")
  p99=$(value p99_us "$line")
  failed=$(( $(value connect_errors "$line") + $(value io_errors "$line") +
             $(value unanswered "$line") + $(value non_2xx "$line") ))
  # The handler's own refusals (a write the disk did not take is answered 503 "not saved");
  # the rest of the non-2xx answers came from the listener's caps.
  refused=$(value non_200 "$(grep '^HANDLER' "$folder/harness.out")")
  echo "stores=$STORES paced ($label) at $PACED_RATE requests/s: p50=$(value p50_us "$line")us" \
    "p99=${p99}us p99.9=$(value p999_us "$line")us unanswered_or_failed=$failed" \
    "of_which_by_the_handler=$refused"
  [ "$p99" -lt "$limit" ] ||
    { echo "FAIL: paced ($label) p99 not under $(( limit / 1000 )) ms"; ok=0; }
  [ "$failed" -eq 0 ] || { echo "FAIL: paced ($label) requests failed or went unanswered"; ok=0; }
  [ "$(value duplicates "$(grep '^ROUTED' "$folder/harness.out")")" -eq 0 ] ||
    { echo "FAIL: a paced ($label) request was routed twice"; ok=0; }
}

# The paced runs: the listener at its rate; with the file stores also while the disk stalls for
# DISK_STALLS ms at the start of every second (0: not), each request still answered 2xx, and the
# slowest within the stall and the plain run's goal.
paced_runs() {
  paced plain "$max_p99_us"
  if [ "$STORES" = file ] && [ "$DISK_STALLS" -gt 0 ]; then
    paced stalls $(( DISK_STALLS * 1000 + max_p99_us )) --disk-stalls "$DISK_STALLS"
  fi
}

if [ "$PACED" = only ]; then
  paced_runs
  [ "$ok" -eq 1 ] && echo "PASS"
  exit
fi

if [ "${TIMINGS:-0}" = 1 ]; then
  start_harness "$work" "$REQUESTS" "$THREADS" --timings 1
else
  start_harness "$work" "$REQUESTS" "$THREADS"
fi

VELNOR_LOAD_REQUESTS="$work" wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency \
  -s "$root/bench/inbound_webhook_load/signed_requests.lua" "http://127.0.0.1:$PORT/" | tee "$work/wrk.out"

stop_harness
cat "$work/harness.out"

result=$(grep '^RESULT' "$work/wrk.out")
routed=$(grep '^ROUTED' "$work/harness.out")
requests=$(value requests "$result")
duration_us=$(value duration_us "$result")
errors=$(( $(value connect_errors "$result") + $(value read_errors "$result") +
           $(value write_errors "$result") + $(value timeouts "$result") ))
non2xx=$(value non_2xx "$result")
p99_us=$(value p99_us "$result")
exhausted=$(value exhausted "$(grep '^HANDLER' "$work/harness.out")")
total=$(value total "$routed")
duplicates=$(value duplicates "$routed")
rate=$(( requests * 1000000 / duration_us ))

# At saturation p99 is the wait in the queue wrk keeps full; the latency goal is the paced run's.
echo "stores=$STORES saturation: requests/s=$rate p99=${p99_us}us socket_errors=$errors" \
  "non_2xx=$non2xx completed=$requests routed=$total duplicates=$duplicates"
[ "$rate" -ge "$min_rate" ] || { echo "FAIL: under $min_rate requests/s"; ok=0; }
[ "$errors" -eq 0 ] || { echo "FAIL: socket errors"; ok=0; }
[ "$exhausted" -eq 0 ] ||
  { echo "FAIL: the pool of $REQUESTS requests ran out ($exhausted asked past it): raise CEILING"; ok=0; }
[ "$non2xx" -eq 0 ] || { echo "FAIL: non-2xx answers"; ok=0; }
[ "$duplicates" -eq 0 ] || { echo "FAIL: a request was routed twice"; ok=0; }
# Requests wrk had sent when its time ran out are routed without being counted as completed.
[ "$total" -ge "$requests" ] && [ "$total" -le $(( requests + CONNECTIONS )) ] ||
  { echo "FAIL: routed $total for $requests completed"; ok=0; }

[ "$PACED" = 0 ] || paced_runs

# Slow heads beside signed requests, on a harness of their own.
mkdir -p "$work/slow"
start_harness "$work/slow" 1000 1
# Both ends hold a descriptor for each slow connection.
ulimit -n 8192 2>/dev/null || ulimit -n "$(ulimit -Hn)"
"$BUILD/bench/inbound_webhook_slow_heads" --port "$PORT" --connections 600 --slow-bodies 600 ||
  { echo "FAIL: signed requests not answered while slow heads and bodies ran"; ok=0; }
stop_harness

if [ "$STORES" = file ]; then
  # A kill -9 while requests are answered: nothing answered may be missing from the files. No
  # turn is trimmed in this harness, so every answered text can be looked for.
  mkdir -p "$work/kill"
  start_harness "$work/kill" 100000 1 --max-turns 100000000
  "$BUILD/bench/inbound_webhook_kill_check" send --port "$PORT" --connections "$CONNECTIONS" \
    >"$work/kill/answered.txt" &
  client_pid=$!
  sleep 3
  kill -KILL "$harness_pid"
  wait "$harness_pid" 2>/dev/null || true
  harness_pid=""
  wait "$client_pid" || true
  "$BUILD/bench/inbound_webhook_kill_check" check --folder "$work/kill" \
    --answered "$work/kill/answered.txt" || { echo "FAIL: an answered request was lost"; ok=0; }
fi

[ "$ok" -eq 1 ] && echo "PASS"
