#!/usr/bin/env bash
# Builds the ThreadSanitizer tree (clang) and runs the state stress test: rendering, session save
# and restore, preset loads and parameter gestures on three threads. Exits non-zero when TSan
# reports anything not listed in tests/tsan/juce.supp (races inside JUCE's own members).
#
#   scripts/tsan.sh [BUILD_DIR] [PASSES]
#
# BUILD_DIR defaults to build-tsan in the repository, PASSES (independent runs) to 3.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build-tsan}"
passes="${2:-3}"

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$here/tests/tsan" -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$build_dir"

export TSAN_OPTIONS="suppressions=$here/tests/tsan/juce.supp print_suppressions=1 halt_on_error=0 exitcode=66 second_deadlock_stack=1"

status=0
for pass in $(seq 1 "$passes"); do
    log="$build_dir/stress-$pass.log"
    set +e
    "$build_dir/StateStress" >"$log" 2>&1
    result=$?
    set -e

    grep -E "^stress:" "$log" || true
    # Matched suppressions are JUCE's own races: shown, not failed.
    grep -A3 "Matched [0-9]* suppressions" "$log" | sed 's/^/tsan: JUCE: /' || true

    if [ "$result" -ne 0 ]; then
        echo "tsan: pass $pass FAILED (exit $result); log: $log"
        grep -E "WARNING: ThreadSanitizer|SUMMARY" "$log" | head -20 || true
        status=1
    fi
done

log="$build_dir/editor-lifecycle.log"
set +e
"$build_dir/EditorLifecycle" >"$log" 2>&1
result=$?
set -e
grep -E "^editor lifecycle:" "$log" || true
if [ "$result" -ne 0 ]; then
    echo "tsan: EditorLifecycle FAILED (exit $result); log: $log"
    grep -E "WARNING: ThreadSanitizer|SUMMARY" "$log" | head -20 || true
    status=1
fi

if [ "$status" -eq 0 ]; then echo "tsan: no reports from the product's code in $passes pass(es)"; fi
exit "$status"
