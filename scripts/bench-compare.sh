#!/usr/bin/env bash
# Compares two builds' benchmarks in one sitting: runs OLD_BUILD's and NEW_BUILD's soravik_benchmarks
# alternately (old, new, old, new, ...), each pinned to one core, and prints per benchmark the median
# time per iteration of each build, its spread over the runs (lowest to highest, as a percentage of
# the median) and the ratio old/new (above 1: the new build is faster).
#
# usage: scripts/bench-compare.sh OLD_BUILD NEW_BUILD [options] [-- benchmark arguments]
#   --runs N      runs of each build (default 5)
#   --core N      the core both builds are pinned to (default 2)
#   --filter RE   only benchmarks matching RE (passed as --benchmark_filter)
#   --keep DIR    keep every run's JSON in DIR
# Arguments after -- go to both binaries, e.g. -- --kernels=avx2 --benchmark_min_time=0.2
#
# Benchmarks that repeat themselves (Repetitions in the source) count with their own median per run.
# Alternating runs share the machine's load between the builds; the spread says how much it moved.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi

old_build=$1
new_build=$2
shift 2
runs=5
core=2
filter=""
keep=""
extra=()

while [[ $# -gt 0 ]]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --core) core=$2; shift 2 ;;
        --filter) filter=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        --) shift; extra=("$@"); break ;;
        *) echo "bench-compare: unknown option $1" >&2; exit 2 ;;
    esac
done

binary_of() {
    local candidate
    for candidate in "$1/benchmarks/soravik_benchmarks" "$1/soravik_benchmarks" "$1/bin/soravik_benchmarks"; do
        if [[ -x $candidate ]]; then
            echo "$candidate"
            return
        fi
    done
    echo "bench-compare: no soravik_benchmarks under $1" >&2
    exit 1
}

old_binary=$(binary_of "$old_build")
new_binary=$(binary_of "$new_build")
out=${keep:-$(mktemp -d)}
mkdir -p "$out"
[[ -n $keep ]] || trap 'rm -rf "$out"' EXIT

arguments=(--benchmark_format=json)
[[ -n $filter ]] && arguments+=("--benchmark_filter=$filter")
arguments+=("${extra[@]}")

for ((run = 1; run <= runs; ++run)); do
    for side in old new; do
        binary=$old_binary
        [[ $side == new ]] && binary=$new_binary
        echo "run $run/$runs: $side" >&2
        taskset -c "$core" "$binary" "${arguments[@]}" >"$out/$side-$run.json" 2>/dev/null
    done
done

python3 - "$out" "$runs" "$old_binary" "$new_binary" <<'EOF'
import json
import statistics
import sys

out, runs, old_binary, new_binary = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]


def times(side):
    """benchmark name -> one time per run (ns per iteration; a repeated benchmark's own median)."""
    result = {}
    order = []
    for run in range(1, runs + 1):
        with open(f"{out}/{side}-{run}.json") as f:
            report = json.load(f)
        seen = {}
        for entry in report["benchmarks"]:
            if entry.get("error_occurred"):
                continue
            name = entry.get("run_name", entry["name"])
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
            value = entry["real_time"] * scale
            if entry.get("run_type") == "aggregate":
                if entry.get("aggregate_name") == "median":
                    seen[name] = value
            elif name not in seen:
                seen[name] = value
            if name not in order:
                order.append(name)
        for name, value in seen.items():
            result.setdefault(name, []).append(value)
    return result, order


def shown(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3f} {unit}"
    return f"{ns:.1f} ns"


def spread(values):
    middle = statistics.median(values)
    return f"{(min(values) - middle) / middle * 100:+.1f}/{(max(values) - middle) / middle * 100:+.1f}%"


old, old_order = times("old")
new, new_order = times("new")
print(f"old: {old_binary}\nnew: {new_binary}\n{runs} alternating runs each; median time per iteration, "
      "spread lowest/highest against the median, ratio old/new (above 1: new is faster)\n")
width = max([len(n) for n in old_order + new_order] + [9])
print(f"{'benchmark':<{width}}  {'old':>12} {'spread':>13}  {'new':>12} {'spread':>13}  {'old/new':>7}")
for name in new_order:
    if name not in old or name not in new:
        continue
    a, b = statistics.median(old[name]), statistics.median(new[name])
    print(f"{name:<{width}}  {shown(a):>12} {spread(old[name]):>13}  {shown(b):>12} {spread(new[name]):>13}"
          f"  {a / b:7.3f}")
only_new = [n for n in new_order if n not in old]
only_old = [n for n in old_order if n not in new]
if only_new:
    print("\nonly in new: " + ", ".join(only_new))
if only_old:
    print("only in old: " + ", ".join(only_old))
EOF
