#!/usr/bin/env bash
# Fails when a source file differs from the repository's .clang-format layout. One major version
# of clang-format is used, because versions format the same file differently.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=clang-format-14

if ! command -v "$clang_format" > /dev/null; then
    echo "format check: $clang_format not found (make setup installs it)" >&2
    exit 1
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
"$clang_format" --dry-run --Werror "${files[@]}"
