#!/usr/bin/env bash
# Compares two directories of editor pictures (scripts/pictures.sh output) pixel by pixel with
# ImageMagick: one line per picture with the number of differing pixels (AE, no fuzz), "missing" when
# one side lacks it, and a summary. Exits 1 when any picture differs or is missing on either side.
# Usage: scripts/compare-pictures.sh OLD_DIR NEW_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OLD_DIR NEW_DIR" >&2; exit 2; }
old="$1"
new="$2"
[ -d "$old" ] || { echo "compare-pictures: no directory $old" >&2; exit 2; }
[ -d "$new" ] || { echo "compare-pictures: no directory $new" >&2; exit 2; }

names="$( (cd "$old" && ls -1 -- *.png 2>/dev/null || true; cd "$new" && ls -1 -- *.png 2>/dev/null || true) | sort -u)"
[ -n "$names" ] || { echo "compare-pictures: no pictures in $old or $new" >&2; exit 2; }

same=0
differ=0
while IFS= read -r name; do
    if [ ! -f "$old/$name" ] || [ ! -f "$new/$name" ]; then
        echo "$name: missing in $([ -f "$old/$name" ] && echo "$new" || echo "$old")"
        differ=$((differ + 1))
        continue
    fi
    old_size="$(identify -format '%wx%h' "$old/$name")"
    new_size="$(identify -format '%wx%h' "$new/$name")"
    if [ "$old_size" != "$new_size" ]; then
        echo "$name: size $old_size -> $new_size"
        differ=$((differ + 1))
        continue
    fi
    # compare prints the count on stderr and exits 1 when the pictures differ.
    count="$(compare -metric AE "$old/$name" "$new/$name" null: 2>&1 || true)"
    if ! [[ "$count" =~ ^[0-9]+$ ]]; then
        echo "$name: cannot compare: $count"
        differ=$((differ + 1))
    elif [ "$count" -eq 0 ]; then
        echo "$name: identical"
        same=$((same + 1))
    else
        echo "$name: $count pixels differ"
        differ=$((differ + 1))
    fi
done <<<"$names"

echo "compare-pictures: $same identical, $differ different or missing"
[ "$differ" -eq 0 ]
