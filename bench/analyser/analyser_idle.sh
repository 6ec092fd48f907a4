#!/usr/bin/env bash
# The analyser's CPU, measured from outside: the program
# (build/release/bin/Trevonix) starts on the simulated boards with its
# default project, the preloaded trevonix_devstart sets a scene as a user
# would by hand and runs "dev start" (once the event loop runs, as a click
# would); after the settle time, utime+stime from /proc/<pid>/stat over a
# window gives the share of one core.
#
# Usage: bench/analyser/analyser_idle.sh [case] [runs=3] [seconds=60] [settle=10]
# Cases (the traffic is the simulated boards': one channel on the first
# board, both channels on the two-channel "Merlask"):
#   stopped        the device stopped, no view
#   started        the device started, no view
#   trace          the trace shown, one channel
#   trace-hidden   the trace behind another view (the tool launcher)
#   trace2         the trace shown, both channels of the two-channel board
#   trace2-hidden  the same behind the tool launcher
#   osc            the real-time oscilloscope with 4 curves shown
#   osc-hidden     the same behind the tool launcher
# OSC_CURVES=2..4 sets the oscilloscope's curves, OSC_SIGNALS=live plots
# signals that change with every frame (a user's live values) instead of
# slowly stepping ones; WINDOW=maximized or WINDOW=minimized shows the main
# window so (minimised once the scene is set); TREVONIX_COMMANDS,
# TREVONIX_OSC_CURVES and TREVONIX_HARDWARE (see devstart_preload.cpp) add to
# any case. The settle time is the scene's age when the window starts: a
# settle of some minutes measures a view that has been open that long.
#
# BUILD names another build tree (default build/release). BUILDS="treeA
# treeB" alternates the trees run by run, so a before and an after share the
# machine's load; each line names its tree and a summary per tree follows.
# The preload is this tree's (PRELOAD names another): it links none of the
# suite's libraries, so it serves other trees' programs as well.
# PLATFORM=xvfb runs the program on a real X server (xvfb-run) instead of
# offscreen, with a screen of SCREEN pixels (default 1366x768, 24 bits);
# SHOT=file.png saves a picture of that screen at the end of each run's
# window (the last run's stays).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=${1:-stopped}
runs=${2:-3}
seconds=${3:-60}
settle=${4:-10}
builds=(${BUILDS:-${BUILD:-$root/build/release}})
preload=${PRELOAD:-$root/build/release/bench/libtrevonix_devstart.so}
curves=${OSC_CURVES:-4}
screen=${SCREEN:-1366x768}

env=()
scene() { env+=("$@"); }
case "$mode" in
    stopped) scene TREVONIX_DEVSTART=0 ;;
    started) ;;
    trace) scene TREVONIX_COMMANDS="10112 ${TREVONIX_COMMANDS:-}" ;;
    trace-hidden) scene TREVONIX_COMMANDS="10112 10122 ${TREVONIX_COMMANDS:-}" ;;
    trace2) scene TREVONIX_HARDWARE=Merlask TREVONIX_COMMANDS="10112 ${TREVONIX_COMMANDS:-}" ;;
    trace2-hidden) scene TREVONIX_HARDWARE=Merlask TREVONIX_COMMANDS="10112 10122 ${TREVONIX_COMMANDS:-}" ;;
    osc) scene TREVONIX_OSC_CURVES="$curves" ;;
    osc-hidden) scene TREVONIX_OSC_CURVES="$curves" TREVONIX_COMMANDS="10122 ${TREVONIX_COMMANDS:-}" ;;
    *)
        echo "usage: $0 [stopped|started|trace|trace-hidden|trace2|trace2-hidden|osc|osc-hidden] [runs] [seconds] [settle]" >&2
        exit 2
        ;;
esac

for build in "${builds[@]}"; do
    [[ -x "$build/bin/Trevonix" ]] || { echo "no $build/bin/Trevonix: scripts/build.sh release Trevonix" >&2; exit 1; }
done
[[ -f "$preload" ]] || { echo "no $preload: scripts/build.sh release trevonix_devstart" >&2; exit 1; }
env+=(LD_PRELOAD="$preload")
[[ -n "${OSC_SIGNALS:-}" ]] && env+=(TREVONIX_OSC_SIGNALS="$OSC_SIGNALS")
[[ -n "${WINDOW:-}" ]] && env+=(TREVONIX_WINDOW="$WINDOW")

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { # utime + stime of the process, all threads
    # The command name (field 2) may hold blanks: count fields after its ')'.
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((run = 1; run <= runs; ++run)); do
    for build in "${builds[@]}"; do
        program="$build/bin/Trevonix"
        if [[ ${PLATFORM:-offscreen} == xvfb ]]; then
            # Only the launcher's own child is measured: other programs of
            # the same tree may run beside (another bench, a user). Two
            # launchers starting at once may pick the same server number;
            # the one that lost starts again.
            pid=
            for _ in 1 2 3; do
                env "${env[@]}" xvfb-run -a -s "-screen 0 ${screen}x24" "$program" >/dev/null 2>&1 &
                launcher=$!
                for _ in $(seq 100); do
                    pid=$(pgrep -P "$launcher" -x Trevonix || true)
                    [[ -n "$pid" ]] || ! kill -0 "$launcher" 2>/dev/null && break
                    sleep 0.2
                done
                [[ -n "$pid" ]] && break
                wait "$launcher" 2>/dev/null || true
                sleep 1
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
        if [[ -n "${SHOT:-}" && ${PLATFORM:-offscreen} == xvfb ]]; then
            display=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^DISPLAY=//p')
            xauthority=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XAUTHORITY=//p')
            XAUTHORITY=$xauthority import -display "$display" -window root "$SHOT" 2>/dev/null ||
                echo "no picture of the screen (ImageMagick's import)" >&2
        fi
        kill -TERM "$pid" 2>/dev/null || true
        wait "$launcher" 2>/dev/null || true
        awk -v t=$((after - before)) -v hz="$ticks_per_s" -v ns=$((end_ns - start_ns)) -v run="$run" -v mode="$mode" \
            -v tree="$build" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" -v out="$results" \
            'BEGIN { share = 100 * t / hz / (ns / 1e9)
                     printf "%s %s run %d: %.2f %% of a core (%.2f s CPU over %.1f s; load %s)\n", mode, tree, run, share, t / hz, ns / 1e9, load
                     printf "%s %.4f\n", tree, share >> out }'
    done
done
if ((runs > 1 || ${#builds[@]} > 1)); then
    awk -v mode="$mode" '{ n[$1]++; s[$1] += $2; if (!($1 in lo) || $2 < lo[$1]) lo[$1] = $2; if ($2 > hi[$1]) hi[$1] = $2; order[$1] = order[$1] ? order[$1] : ++k; name[k] = $1 }
        END { for (i = 1; i <= k; i++) { b = name[i]; printf "%s %s: mean %.2f %% (%.2f .. %.2f) over %d runs\n", mode, b, s[b] / n[b], lo[b], hi[b], n[b] } }' "$results"
fi
