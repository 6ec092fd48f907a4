#!/usr/bin/env bash
# The analyser's CPU at rest, measured from outside: the program
# (build/release/bin/Trevonix) starts on the simulated board with its default
# project, settles, and its utime+stime from /proc/<pid>/stat over a window
# gives the share of one core. "started" preloads trevonix_devstart, which
# runs "dev start" once the event loop runs, as a click would.
# Usage: bench/analyser/analyser_idle.sh [stopped|started] [runs=3] [seconds=60] [settle=10]
# PLATFORM=xvfb runs it on a real X server (xvfb-run) instead of offscreen;
# TREVONIX_COMMANDS="10112" opens the trace as well (any command ids, run
# before the start).
# BUILD names another build tree (default build/release).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=${1:-stopped}
runs=${2:-3}
seconds=${3:-60}
settle=${4:-10}
build=${BUILD:-$root/build/release}
program="$build/bin/Trevonix"
preload="$build/bench/libtrevonix_devstart.so"

[[ -x "$program" ]] || { echo "no $program: scripts/build.sh release Trevonix trevonix_devstart" >&2; exit 1; }
env=()
case "$mode" in
    stopped) env+=(TREVONIX_DEVSTART=0) ;;
    started) ;;
    *) echo "usage: $0 [stopped|started] [runs] [seconds] [settle]" >&2; exit 2 ;;
esac
if [[ $mode == started || -n "${TREVONIX_COMMANDS:-}" ]]; then
    [[ -f "$preload" ]] || { echo "no $preload: scripts/build.sh release trevonix_devstart" >&2; exit 1; }
    env+=(LD_PRELOAD="$preload")
fi

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { # utime + stime of the process, all threads
    # The command name (field 2) may hold blanks: count fields after its ')'.
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

for ((run = 1; run <= runs; ++run)); do
    if [[ ${PLATFORM:-offscreen} == xvfb ]]; then
        env "${env[@]}" xvfb-run -a "$program" >/dev/null 2>&1 &
        launcher=$!
        pid=
        for _ in $(seq 50); do
            pid=$(pgrep -P "$launcher" -x Trevonix || true)
            [[ -z "$pid" ]] && pid=$(pgrep -f "^$program" | head -1 || true)
            [[ -n "$pid" ]] && break
            sleep 0.2
        done
    else
        env "${env[@]}" QT_QPA_PLATFORM=offscreen "$program" >/dev/null 2>&1 &
        launcher=$!
        pid=$launcher
    fi
    [[ -n "$pid" ]] || { echo "the program did not start" >&2; exit 1; }
    sleep "$settle"
    before=$(cpu_ticks "$pid")
    start_ns=$(date +%s%N)
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    end_ns=$(date +%s%N)
    kill -TERM "$pid" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    awk -v t=$((after - before)) -v hz="$ticks_per_s" -v ns=$((end_ns - start_ns)) -v run="$run" -v mode="$mode" \
        -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
        'BEGIN { printf "%s run %d: %.2f %% of a core (%.2f s CPU over %.1f s; load %s)\n", mode, run, 100 * t / hz / (ns / 1e9), t / hz, ns / 1e9, load }'
done
