#!/usr/bin/env bash
# The README's pictures are the window as it is now: painted anew by the gallery, they must be
# the committed ones to the byte. After a change that is meant to be seen, `make screenshots`
# writes them again.
# Usage: readme_pictures.sh GALLERY DOCS_DIR
set -euo pipefail

gallery="$1"
docs="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$gallery" --screenshots "$out" > /dev/null
bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/compare-pictures.sh" "$docs" "$out"
