#!/usr/bin/env bash
# Fails unless the LV2 description writes every parameter's range, default and scale point value as a
# decimal literal: the ports are atom:Float, and Turtle reads "lv2:maximum 3" as an integer.
# Usage: check-lv2-ranges.sh BUNDLE
set -euo pipefail
description="$1/dsp.ttl"
[ -f "$description" ] || { echo "check-lv2-ranges: no $description" >&2; exit 1; }

keys='lv2:default|lv2:minimum|lv2:maximum|rdf:value'
numbers="$(grep -cE "($keys) " "$description" || true)"
# A description without any range would pass the check below without proving anything.
if [ "$numbers" -lt 339 ]; then
    echo "check-lv2-ranges: only $numbers ranges and defaults in $description" >&2
    exit 1
fi

integers="$(grep -nE "($keys) -?[0-9]+([[:space:];]|$)" "$description" || true)"
if [ -n "$integers" ]; then
    echo "check-lv2-ranges: integer literals in $description:" >&2
    echo "$integers" | head -20 >&2
    exit 1
fi
malformed="$(grep -nE "($keys) -?[0-9]+\.[0-9]*\." "$description" || true)"
if [ -n "$malformed" ]; then
    echo "check-lv2-ranges: malformed numbers in $description:" >&2
    echo "$malformed" | head -20 >&2
    exit 1
fi
echo "check-lv2-ranges: $numbers ranges and defaults, all decimal"
