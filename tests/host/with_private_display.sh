#!/usr/bin/env bash
# Runs a command on a private Xvfb display and stops the display afterwards.
# Usage: with_private_display.sh COMMAND [ARGUMENTS...]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/private_display.sh"

log="$(mktemp)"
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null || true
        wait "$xvfb_pid" 2> /dev/null || true
    fi
    rm -f "$log"
}
trap cleanup EXIT

start_private_display "$log" || { echo "FAILED: no Xvfb display could be started: $(cat "$log")" >&2; exit 1; }
"$@"
