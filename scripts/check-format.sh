#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format 14 makes of it with the root
# .clang-format, and names each such file.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
formatter="$(command -v clang-format-14 || true)"
if [ -z "$formatter" ]; then
    echo "check-format: clang-format-14 is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi
status=0
while IFS= read -r -d '' file; do
    if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
        echo "check-format: $file differs from .clang-format (run: clang-format-14 -i $file)" >&2
        status=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "$status" -eq 0 ]; then
    echo "check-format: every C++ file matches .clang-format"
fi
exit "$status"
