#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test: unit and processor tests, the plug-in
# host test, the state fuzzers and the thread-sanitizer stress test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"

cd "$here/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
