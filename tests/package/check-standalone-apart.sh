#!/usr/bin/env bash
# Fails unless the stand-alone app's own code (its listening source and audio path) is in the app and
# in neither plug-in binary. Usage: check-standalone-apart.sh APP PLUGIN_BINARY...
set -euo pipefail
app="$1"
shift
pattern='corvanile::(ListeningSource|SourcedAudio|loadListeningFile)'

# The app must carry the names at all, or their absence from the plug-ins would prove nothing.
# (Counted rather than grep -q, whose early exit would fail the pipe under pipefail.)
if [ "$(nm -C "$app" | grep -cE "$pattern" || true)" -eq 0 ]; then
    echo "check-standalone-apart: $app has no symbols of the stand-alone code to look for" >&2
    exit 1
fi
for binary in "$@"; do
    if [ "$(nm -C "$binary" | grep -cE "$pattern" || true)" -ne 0 ]; then
        echo "check-standalone-apart: $binary carries the stand-alone app's code:" >&2
        nm -C "$binary" | grep -E "$pattern" | head -5 >&2
        exit 1
    fi
done
echo "check-standalone-apart: the stand-alone code is in the app alone"
