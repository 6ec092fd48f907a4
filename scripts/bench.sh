#!/usr/bin/env bash
# Builds the release tree and runs every benchmark briefly, then prints one
# table of all results, so that a slowdown shows before it lands. The figures
# of a brief run are rough: compare them with a run of the same machine.
# Usage: scripts/bench.sh [seconds per benchmark]     (default 0.05)
# Benchmarks that fix their own iterations (the USB road) take as long as
# they need. The raw results are kept in build/release/bench/results/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-0.05}
if ! [[ "$seconds" =~ ^[0-9]*\.?[0-9]+$ ]]; then
    echo "usage: $0 [seconds per benchmark]" >&2
    exit 2
fi

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release >/dev/null

bench="$root/build/release/bench"
results="$bench/results"
rm -rf "$results"
mkdir -p "$results"
failed=()
for program in "$bench"/bench_*; do
    [[ -x "$program" && -f "$program" ]] || continue
    name=$(basename "$program")
    echo "running $name" >&2
    if ! "$program" --benchmark_min_time="$seconds" --benchmark_format=json \
        >"$results/$name.json" 2>"$results/$name.log"; then
        failed+=("$name")
    fi
done

/usr/bin/python3 - "$results" <<'EOF'
import json
import os
import sys

results = sys.argv[1]


def number(value):
    if value == 0 or abs(value) >= 1000:
        return "%.0f" % value
    return "%.3g" % value


rows = []
for file in sorted(os.listdir(results)):
    if not file.endswith(".json"):
        continue
    try:
        with open(os.path.join(results, file), encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError):
        rows.append((file[:-5], "(no results)", "", "", "", ""))
        continue
    for b in data.get("benchmarks", []):
        unit = b.get("time_unit", "ns")
        if "error_message" in b:
            rows.append((file[:-5], b["name"], "", "", "", "error: " + b["error_message"]))
            continue
        skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
                "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
                "aggregate_name", "aggregate_unit", "error_occurred", "label"}
        counters = ", ".join("%s=%s" % (k, number(v)) for k, v in b.items()
                             if k not in skip and isinstance(v, (int, float)))
        rows.append((file[:-5], b["name"], "%s %s" % (number(b["real_time"]), unit),
                     "%s %s" % (number(b["cpu_time"]), unit), str(b["iterations"]), counters))

header = ("program", "benchmark", "time", "cpu", "iterations", "counters")
widths = [max(len(r[i]) for r in rows + [header]) for i in range(5)]
line = "  ".join("%-*s" % (widths[i], header[i]) for i in range(5)) + "  " + header[5]
print(line)
print("-" * len(line))
for r in rows:
    print("  ".join("%-*s" % (widths[i], r[i]) for i in range(5)) + "  " + r[5])
EOF

if ((${#failed[@]})); then
    echo "failed: ${failed[*]} (see $results/<name>.log)" >&2
    exit 1
fi
