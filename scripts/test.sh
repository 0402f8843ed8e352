#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test: the unit and processor tests and the
# plug-in host test (CTest), then the state fuzzers for a bounded time and the thread-sanitizer
# stress test, each in its own clang build tree.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/check-format.sh"

"$here/scripts/fuzz.sh" "$here/build-fuzz" 60
"$here/scripts/tsan.sh" "$here/build-tsan" 1

cd "$here/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
