#!/usr/bin/env bash
# Builds the fuzz tree (clang, libFuzzer, AddressSanitizer, UBSan) and runs every state fuzz target
# for a bounded time, seeded from the test fixtures. Exits non-zero when a target finds a crash,
# a sanitizer report, a hang or a broken invariant.
#
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET] [WORKERS]
#
# BUILD_DIR defaults to build-fuzz in the repository, SECONDS_PER_TARGET to 60, WORKERS (parallel
# fuzzing processes per target, libFuzzer's fork mode) to 1.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build-fuzz}"
seconds="${2:-60}"
workers="${3:-1}"
corpus="$here/tests/fixtures/corpus"

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$here/fuzz" -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$build_dir"

# Leaks are checked per input; UBSan findings already abort through -fno-sanitize-recover.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# name, then the seed folders (the first folder libFuzzer writes is the working corpus)
targets=(
    "StateScreenFuzz state preset"
    "SessionBlobFuzz session"
    "PresetTextFuzz preset state"
)

status=0
total=0
summary=""

for entry in "${targets[@]}"; do
    read -r name seeds <<<"$entry"
    work="$build_dir/corpus/$name"
    artifacts="$build_dir/artifacts"
    log="$build_dir/$name.log"
    mkdir -p "$work" "$artifacts"

    seed_dirs=()
    for s in $seeds; do seed_dirs+=("$corpus/$s"); done

    fork_option=()
    if [ "$workers" -gt 1 ]; then fork_option=(-fork="$workers"); fi

    echo "fuzz: $name for ${seconds}s (${workers} worker(s))"
    set +e
    "$build_dir/$name" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
        -dict="$here/fuzz/state.dict" -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
        "${fork_option[@]}" "$work" "${seed_dirs[@]}" >"$log" 2>&1
    result=$?
    set -e

    # Plain mode prints its final count as a statistic; fork mode as its last status line.
    runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
    if [ -z "$runs" ]; then
        runs="$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)"
    fi
    runs="${runs:-0}"
    total=$((total + runs))

    if [ "$result" -ne 0 ]; then
        echo "fuzz: $name FAILED (exit $result); log: $log; artifacts: $artifacts"
        grep -E "ERROR|runtime error|invariant broken|SUMMARY" "$log" | head -20 || true
        status=1
    fi
    summary+="$(printf '  %-16s %12s executions  exit %s' "$name" "$runs" "$result")"$'\n'
done

# The same tree also runs the editor's open/close cycle under AddressSanitizer (leaks included).
set +e
"$build_dir/EditorLifecycle" >"$build_dir/EditorLifecycle.log" 2>&1
result=$?
set -e
grep -E "^editor lifecycle:" "$build_dir/EditorLifecycle.log" || true
if [ "$result" -ne 0 ]; then
    echo "asan: EditorLifecycle FAILED (exit $result); log: $build_dir/EditorLifecycle.log"
    grep -E "ERROR|runtime error|SUMMARY|Leaked" "$build_dir/EditorLifecycle.log" | head -20 || true
    status=1
fi

echo "fuzz: summary"
printf '%s' "$summary"
echo "  total            $(printf '%12s' "$total") executions"
exit "$status"
