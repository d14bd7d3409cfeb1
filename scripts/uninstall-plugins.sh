#!/usr/bin/env bash
# Removes the VST3 and LV2 bundles that install-plugins.sh copied into the per-user plug-in folders.
# The presets folder is left alone: it holds the user's own presets.
set -euo pipefail
vst3_dir=$1 lv2_dir=$2

for bundle in "$vst3_dir/Quello.vst3" "$lv2_dir/Quello.lv2"; do
    if [ -e "$bundle" ]; then
        rm -rf "$bundle"
        echo "Removed:         $bundle"
    fi
done
