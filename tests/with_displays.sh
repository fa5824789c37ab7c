#!/usr/bin/env bash
# with_displays.sh COUNT RESOURCE_FILE -- COMMAND...
# Starts COUNT X servers of its own, writes a CTest resource file naming them ("displays",
# one slot each) to RESOURCE_FILE and runs COMMAND with DISPLAY set to the first. CTest hands each
# display test one server of the pool (tests/CMakeLists.txt, tests/workspace/test_main.cpp), so the
# drawn suites run side by side while each server still has one client test at a time: many
# clients connecting to one server at once made it refuse some. The servers end with the command.
set -euo pipefail

count=$1
spec=$2
shift 2
[ "${1:-}" = "--" ] && shift

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

displays=()
for ((i = 0; i < count; i++)); do
    # The server picks a free display number and writes it once it accepts clients.
    mkfifo "$work/ready$i"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/ready$i" 2>"$work/xvfb$i.log" &
    pids+=($!)
    if ! read -r number <"$work/ready$i" || [ -z "$number" ]; then
        echo "with_displays.sh: an X server did not start:" >&2
        cat "$work/xvfb$i.log" >&2
        exit 1
    fi
    displays+=("$number")
done

{
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
    for ((i = 0; i < count; i++)); do
        [ "$i" -gt 0 ] && printf ', '
        printf '{"id": "%s", "slots": 1}' "${displays[$i]}"
    done
    printf ']}]}\n'
} >"$spec"

status=0
DISPLAY=":${displays[0]}" "$@" || status=$?
exit "$status"
