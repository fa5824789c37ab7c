#!/usr/bin/env bash
# Start-up of the internal-QA fixture workspace (what `make run` shows: the probe's internal-QA
# launch without a backend, on an empty settings folder) against the start-up benches' one
# yardstick, a bare Qt Quick Controls window that links nothing of Velnor's
# (velnor_bare_quick_window, beside the probe), in the same run: the time from process start (just
# before exec) to the first frame, and the peak resident memory at it, each the median of RUNS
# alternating launches. Each draws with the renderer it picks, as bench_startup's do (here the
# application Qt Quick's software renderer, the window Qt's default); OPENGL=1 makes the
# application use OpenGL too, and YARDSTICK_RENDERER=software gives the window the software
# renderer. Goals, as bench_startup's: within 1.2 times the window's time and 1.3 times its peak
# memory.
#
#   bench/startup/first_frame.sh [probe] [runs]
#   (probe: build-release/bench/velnor_first_frame_probe by default; runs: 15)
# Needs an X server; starts one with xvfb-run when DISPLAY is unset.
set -euo pipefail

probe=${1:-build-release/bench/velnor_first_frame_probe}
runs=${2:-15}
yardstick=$(dirname "$probe")/velnor_bare_quick_window
app_renderer=() yardstick_renderer=()
[[ "${OPENGL:-0}" == 1 ]] && app_renderer=(QSG_RHI_BACKEND=opengl)
[[ "${YARDSTICK_RENDERER:-}" == software ]] && yardstick_renderer=(QT_QUICK_BACKEND=software)
if [[ -z "${DISPLAY:-}" && -z "${VELNOR_UNDER_XVFB:-}" ]]; then
    exec env VELNOR_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1600x1100x24" "$0" "$probe" "$runs"
fi
# The cache folder lives across the launches, as a user's does across theirs: the warm-up launch
# leaves the first frame's warm-up list that each measured launch finds.
export XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
XDG_CONFIG_HOME=$(mktemp -d)
XDG_DATA_HOME=$(mktemp -d)
XDG_CACHE_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"' EXIT

settings=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$settings"' EXIT

measure() {  # controls|workspace -> "milliseconds kib"
    local start out frame rss
    # Each workspace launch on an empty settings folder: the fixture workspace of a first launch.
    rm -rf "$settings" && mkdir -p "$settings"
    start=$(date +%s%N)
    if [[ "$1" == controls ]]; then
        out=$(env "${yardstick_renderer[@]}" "$yardstick" 2>/dev/null)
    else
        out=$(env "${app_renderer[@]}" "$probe" "$1" "$settings")
    fi
    frame=$(sed -n 's/.*first_frame_ns=\([0-9]*\).*/\1/p' <<<"$out")
    rss=$(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' <<<"$out")
    if [[ "$1" == workspace && "$out" != *"screen=workspace"* ]]; then
        echo "the probe did not open the fixture workspace: $out" >&2
        exit 1
    fi
    echo "$(( (frame - start) / 1000 )) $rss"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

measure controls >/dev/null  # warm the file cache for both
measure workspace >/dev/null
gate_us=() gate_kib=() bare_us=() bare_kib=()
for ((i = 0; i < runs; i++)); do
    read -r us kib < <(measure controls); bare_us+=("$us"); bare_kib+=("$kib")
    read -r us kib < <(measure workspace); gate_us+=("$us"); gate_kib+=("$kib")
done
gu=$(printf '%s\n' "${gate_us[@]}" | median)
bu=$(printf '%s\n' "${bare_us[@]}" | median)
gk=$(printf '%s\n' "${gate_kib[@]}" | median)
bk=$(printf '%s\n' "${bare_kib[@]}" | median)
awk -v gu="$gu" -v bu="$bu" -v gk="$gk" -v bk="$bk" -v runs="$runs" 'BEGIN {
    printf "median of %d runs each\n", runs
    printf "Controls window:   first frame %8.1f ms, peak RSS %8.1f MiB\n", bu / 1000, bk / 1024
    printf "fixture workspace: first frame %8.1f ms, peak RSS %8.1f MiB\n", gu / 1000, gk / 1024
    printf "ratio:             time %.2f (goal <= 1.20), memory %.2f (goal <= 1.30)\n", gu / bu, gk / bk
}'
