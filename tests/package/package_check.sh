#!/usr/bin/env bash
# Builds the Debian package from the already built binaries into a scratch folder, checks its
# metadata and contents, installs it into a throw-away dpkg root, checks that an LV2 host finds the
# plug-in there and that the installed renderer renders with the installed factory presets, then
# removes it again and checks that nothing is left behind.
# Usage: package_check.sh <build folder> <source folder> <version> <LV2 URI>
set -euo pipefail
build_dir=$1 source_dir=$2 version=$3 lv2_uri=$4

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quello-package-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "package check: $*" >&2
    exit 1
}

# Into the scratch folder, so that a package made by `make package` is never replaced by the test.
if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
fi
arch=$(dpkg --print-architecture)
deb="$scratch/out/quello_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch/out")"

# Metadata ------------------------------------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
for expected in "Package=quello" "Version=$version" "Architecture=$arch" "Section=sound"; do
    [ "$(field "${expected%%=*}")" = "${expected#*=}" ] || fail "${expected%%=*} is \"$(field "${expected%%=*}")\", not \"${expected#*=}\""
done
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no maintainer or description"

# Computed from the libraries the binaries load: these are linked, and none of the framework
# package's build dependencies (web view, GTK, curl) may leak in.
depends=$(field Depends)
depended_packages=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<< "$depends")
for package in libc6 libstdc++6 libasound2 libfreetype6 libflac12; do
    grep -Fxq "$package" <<< "$depended_packages" || fail "Depends lacks $package: $depends"
done
if grep -Eq "webkit|gtk|curl" <<< "$depends"; then
    fail "Depends names a library the binaries do not load: $depends"
fi

# Contents ------------------------------------------------------------------------------------------
# "mode owner path" per entry (paths hold spaces: "Tape & Lo-Fi").
dpkg-deb --contents "$deb" | sed -E 's|^([^ ]+) +([^ ]+) +[^ ]+ +[^ ]+ +[^ ]+ +\.(/.*)$|\1 \2 \3|' > "$scratch/contents"
sed -n 's|^-[^ ]* [^ ]* ||p' "$scratch/contents" | sort > "$scratch/files"

required=(
    /usr/bin/quello
    /usr/bin/quello-render
    /usr/lib/vst3/Quello.vst3/Contents/x86_64-linux/Quello.so
    /usr/lib/lv2/Quello.lv2/libQuello.so
    /usr/lib/lv2/Quello.lv2/manifest.ttl
    /usr/lib/lv2/Quello.lv2/dsp.ttl
    /usr/share/applications/quello.desktop
    /usr/share/icons/hicolor/scalable/apps/quello.svg
    /usr/share/icons/hicolor/48x48/apps/quello.png
    /usr/share/icons/hicolor/256x256/apps/quello.png
    /usr/share/man/man1/quello-render.1.gz
    /usr/share/doc/quello/copyright
    /usr/share/doc/quello/OFL.txt
)
for path in "${required[@]}"; do
    grep -Fxq "$path" "$scratch/files" || fail "the package lacks $path"
done

allowed='^/usr/(bin/quello(-render)?|lib/vst3/Quello\.vst3/.+|lib/lv2/Quello\.lv2/.+|share/applications/quello\.desktop|share/icons/hicolor/[^/]+/apps/quello\.(png|svg)|share/man/man1/quello-render\.1\.gz|share/doc/quello/.+|share/quello/presets/.+\.cvpreset)$'
if grep -Evq "$allowed" "$scratch/files"; then
    fail "files outside Quello's places: $(grep -Ev "$allowed" "$scratch/files" | tr '\n' ' ')"
fi

(cd "$source_dir/presets" && find . -name '*.cvpreset' | sed 's|^\.|/usr/share/quello/presets|' | sort) > "$scratch/factory"
grep '^/usr/share/quello/presets/' "$scratch/files" | diff -u "$scratch/factory" - > "$scratch/presets.diff" \
    || fail "the packaged presets differ from the factory bank: $(cat "$scratch/presets.diff")"

# Owned by root; programs executable, everything else (plug-in modules, presets) read-only data.
grep -Ev '^(d|-)[^ ]* root/root ' "$scratch/contents" > "$scratch/modes" || true
grep -E '^-[^ ]* [^ ]* /usr/bin/' "$scratch/contents" | grep -Ev '^-rwxr-xr-x ' >> "$scratch/modes" || true
grep -E '^-[^ ]* [^ ]* /usr/(lib|share)/' "$scratch/contents" | grep -Ev '^-rw-r--r-- ' >> "$scratch/modes" || true
[ ! -s "$scratch/modes" ] || fail "wrong owners or modes: $(head -5 "$scratch/modes" | tr '\n' ';')"

# Install into a throw-away root ---------------------------------------------------------------------
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
(cd "$root" && find . -not -path './var/lib/dpkg/*' | sort) > "$scratch/before"

# The dependencies are installed on this system, not in the throw-away root.
dpkg_in_root=(dpkg --root="$root" --force-not-root --force-depends --log=/dev/null)
"${dpkg_in_root[@]}" --install "$deb" > "$scratch/dpkg.log" 2>&1 || fail "dpkg --install failed: $(cat "$scratch/dpkg.log")"

installed=$("${dpkg_in_root[@]}" --listfiles quello | grep -c .) || true
[ "$installed" -gt "$(grep -c . "$scratch/files")" ] || fail "dpkg lists $installed paths for the installed package"

# An LV2 host finds the plug-in in the system folder, its metadata completed (integer options).
LV2_PATH="$root/usr/lib/lv2" lv2ls | grep -Fxq "$lv2_uri" || fail "lv2ls does not list $lv2_uri in $root/usr/lib/lv2"
grep -q "lv2:scalePoint" "$root/usr/lib/lv2/Quello.lv2/dsp.ttl" || fail "the installed dsp.ttl lacks the completed parameter metadata"

# The menu entry is valid and its command is the installed app.
desktop-file-validate "$root/usr/share/applications/quello.desktop" || fail "invalid desktop entry"
command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/quello.desktop")
[ -x "$root/usr/bin/$command" ] || fail "the menu entry runs \"$command\", which the package does not install"

# The manual page formats without warnings.
man_warnings=$(man --warnings -l "$root/usr/share/man/man1/quello-render.1.gz" 2>&1 > /dev/null)
[ -z "$man_warnings" ] || fail "man page warnings: $man_warnings"

# The installed renderer finds the installed factory bank through XDG_DATA_DIRS without copying
# a file into the user's folder, and renders the demo.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS="$root/usr/share"
mkdir -p "$HOME"
listed=$("$root/usr/bin/quello-render" --list-presets | grep -Ec '^ +[0-9]+  ' || true)
[ "$listed" -eq $(($(grep -c . "$scratch/factory") + 1)) ] || fail "the installed renderer lists $listed presets"
"$root/usr/bin/quello-render" --demo "$scratch/demo.wav" > "$scratch/render.log" 2>&1 || fail "quello-render --demo failed: $(cat "$scratch/render.log")"
file "$scratch/demo.wav" | grep -q "WAVE audio" || fail "the demo render is not a WAV file"
user_files=$(find "$XDG_DATA_HOME" -type f | head -3)
[ -z "$user_files" ] || fail "presets were written into the user's folder: $user_files"

# Remove: nothing of the package is left -------------------------------------------------------------
"${dpkg_in_root[@]}" --remove quello > "$scratch/dpkg.log" 2>&1 || fail "dpkg --remove failed: $(cat "$scratch/dpkg.log")"
(cd "$root" && find . -not -path './var/lib/dpkg/*' | sort) | diff -u "$scratch/before" - > "$scratch/left.diff" \
    || fail "left behind after removal: $(cat "$scratch/left.diff")"
