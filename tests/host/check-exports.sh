#!/usr/bin/env bash
# Fails unless the shared object's dynamic symbol table defines exactly the given names.
# Usage: check-exports.sh BINARY NAME...
set -euo pipefail
binary="$1"
shift

actual="$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sort -u)"
expected="$(printf '%s\n' "$@" | sort -u)"

if [ "$actual" != "$expected" ]; then
    echo "$binary exports other symbols than expected:"
    diff <(echo "$expected") <(echo "$actual") | sed -n 's/^[<>] /  &/p'
    echo "(< missing, > superfluous)"
    exit 1
fi

echo "$binary exports exactly: $(echo $expected)"
