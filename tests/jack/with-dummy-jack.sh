#!/usr/bin/env bash
# Runs a command against a private JACK server on the dummy backend (no sound card needed), then
# stops that server. Exits 77 (skipped) when jackd is not installed.
# Usage: with-dummy-jack.sh COMMAND...
set -euo pipefail

if ! command -v jackd >/dev/null || ! command -v jack_lsp >/dev/null; then
    echo "jackd (Debian's jackd2) is not installed: skipped"
    exit 77
fi

export JACK_DEFAULT_SERVER="soravik-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
log="$(mktemp)"
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$log"' EXIT

for _ in $(seq 50); do
    if jack_lsp >/dev/null 2>&1; then
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "jackd did not start:"
        cat "$log"
        exit 1
    fi
    sleep 0.1
done

"$@"
