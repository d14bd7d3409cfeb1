#!/usr/bin/env bash
# Installs the Debian packages a command needs, only when some are missing:
#   setup.sh                     what building needs (make demo and every build)
#   setup.sh --tests             that, and what the test suite runs besides our own programs
#   setup.sh [--tests] PACKAGE…  also the packages named (make bench: the peer plug-in)
# Recommended packages are left out: nothing here uses them, and they more than double the download
# on a fresh machine.
set -euo pipefail

# The compiler, the framework and the libraries it links; GoogleTest and rsvg-convert because
# configuring declares the test programs and the package's icons.
packages=(
    juce-modules-source cmake ninja-build g++ pkg-config ccache make patch
    libxcursor-dev libfreetype-dev libasound2-dev libflac-dev libgtest-dev librsvg2-bin
)

# The suite's tools: the format check, the LV2 validators, a virtual display for the host and
# Standalone checks, picture and sound comparison, and the package check's inspectors.
test_packages=(
    clang-format-14 lilv-utils lv2-dev sordi xvfb x11-utils imagemagick sox binutils
    dpkg-dev file desktop-file-utils man-db
)

if [ "${1:-}" = "--tests" ]; then
    packages+=("${test_packages[@]}")
    shift
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
