#!/usr/bin/env bash
# Checks the LV2 plug-in in Ardour's scripting host, by hand (Ardour is too large a package for the
# suite to install): lists the control ports as Ardour reads them, sets values, saves the session,
# reloads it and compares. Needs the packages ardour and jackd2; runs on a dummy JACK server.
#   scripts/ardour-check.sh [LV2_BUNDLE_FOLDER]   (default: the build's LV2 bundle)
set -euo pipefail
cd "$(dirname "$0")/.."
bundle=${1:-build/Quello_artefacts/Release/LV2/Quello.lv2}
[ -f "$bundle/manifest.ttl" ] || { echo "no LV2 bundle at $bundle (make build-demo first)" >&2; exit 1; }

scratch=$(mktemp -d)
jack_pid=
cleanup() { [ -n "$jack_pid" ] && kill "$jack_pid" 2> /dev/null; rm -rf "$scratch"; }
trap cleanup EXIT

mkdir "$scratch/lv2"
cp -R "$bundle" "$scratch/lv2/"
export LV2_PATH="$scratch/lv2" JACK_DEFAULT_SERVER="quello-check-$$"
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$scratch/jack.log" 2>&1 &
jack_pid=$!
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done

ardour7-lua scripts/ardour-check.lua create "$scratch/session" 2> /dev/null | grep -E "^(port|value) " > "$scratch/created"
ardour7-lua scripts/ardour-check.lua load "$scratch/session" 2> /dev/null | grep -E "^value " > "$scratch/loaded"

grep "^port " "$scratch/created"
if diff <(grep "^value " "$scratch/created") "$scratch/loaded"; then
    echo "The reloaded session holds the values set:"
    cat "$scratch/loaded"
else
    echo "FAILED: the reloaded session differs (above)" >&2
    exit 1
fi
