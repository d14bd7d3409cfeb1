#!/usr/bin/env bash
# Compares two folders of pictures, file by file: every PNG of the first must be in the second
# with the same bytes (the framework writes the same pixels into the same bytes). Lists what
# differs or is missing and fails then.
# Usage: compare-pictures.sh EXPECTED_DIR ACTUAL_DIR
set -euo pipefail

expected="$1"
actual="$2"
compared=0
differing=0

for picture in "$expected"/*.png; do
    name="$(basename "$picture")"
    compared=$((compared + 1))
    if [ ! -f "$actual/$name" ]; then
        echo "missing: $name"
        differing=$((differing + 1))
    elif ! cmp -s "$picture" "$actual/$name"; then
        echo "differs: $name"
        differing=$((differing + 1))
    fi
done

if [ "$compared" -eq 0 ]; then
    echo "no pictures in $expected"
    exit 1
fi

echo "$((compared - differing)) of $compared pictures identical"
[ "$differing" -eq 0 ]
