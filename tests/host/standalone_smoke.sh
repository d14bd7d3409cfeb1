#!/usr/bin/env bash
# Starts the Standalone app on a private Xvfb display with a fresh settings folder, waits for its
# window, keeps a screenshot of it as a test artefact and checks that it shows the editor as a person
# sees it: its first-run size and a few colours of the first theme. Then stops everything again.
# There is no audio device on CI: the app must start anyway (ALSA may complain on stderr).
# Usage: standalone_smoke.sh APP SCREENSHOT.png
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/private_display.sh"

app="$1"
screenshot="$2"
window_title="Quello"
startup_timeout_seconds=60

# The editor at its first-run size, exactly, in the first theme, at the bottom of the window's
# content (the framework's title bar and its "audio input is muted" notice sit above it).
editor_width=880
editor_height=586
colour_tolerance=3
# Points of the editor and the colour each must have: the window's background, the mode bar's
# band and a level meter's frame.
expected_colours=(
    "5 5 241 241 241"
    "440 560 241 241 241"
    "300 490 13 31 45"
    "30 250 13 31 45"
)

scratch="$(mktemp -d)"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$(dirname "$screenshot")"

xvfb_pid=""
app_pid=""
cleanup() {
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -f "$scratch/app.log" ] && sed 's/^/    app: /' "$scratch/app.log" >&2
    exit 1
}

start_private_display "$scratch/xvfb.log" || true
[ -n "$xvfb_pid" ] || fail "no Xvfb display could be started: $(cat "$scratch/xvfb.log")"

"$app" > "$scratch/app.log" 2>&1 &
app_pid=$!

# The window is found by its title in the tree (JUCE sets the title as UTF-8, which xwininfo -name misses).
window_id=""
for _ in $(seq $((startup_timeout_seconds * 10))); do
    kill -0 "$app_pid" 2> /dev/null || fail "the app exited early"
    window_id="$(xwininfo -root -tree 2> /dev/null | awk -v title="\"$window_title\":" '$2 == title { print $1; exit }')"
    [ -n "$window_id" ] && break
    sleep 0.1
done
[ -n "$window_id" ] || fail "no window named \"$window_title\" within $startup_timeout_seconds s"

# The window maps and paints at its own pace: take pictures until one shows the editor as a person
# sees it, up to a bound, and report what the last one showed.
paint_timeout_seconds=30

# The screenshot's colour at an editor point (x, y), as "red green blue" (border and top are set by
# check_window).
editor_pixel() {
    local x=$(($1 + border)) y=$(($2 + top))
    convert "$screenshot" -format "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]" info:
}

# Whether two colours "red green blue" agree within the tolerance.
same_colour() {
    local -a found=($1) wanted=($2)
    for channel in 0 1 2; do
        local difference=$((found[channel] - wanted[channel]))
        [ "${difference#-}" -le "$colour_tolerance" ] || return 1
    done
}

# Checks the window once; on a mismatch sets `problem` to what was seen and returns 1.
check_window() {
    local geometry point x y red green blue pixel
    problem=""
    geometry="$(xwininfo -id "$window_id" 2> /dev/null)" || { problem="the window is gone"; return 1; }
    width="$(awk '/Width:/ { print $2 }' <<< "$geometry")"
    height="$(awk '/Height:/ { print $2 }' <<< "$geometry")"
    [ "${width:-0}" -gt 100 ] && [ "${height:-0}" -gt 100 ] || { problem="window too small: ${width}x${height}"; return 1; }
    grep -q "Map State: IsViewable" <<< "$geometry" || { problem="the window is not viewable"; return 1; }

    import -window "$window_id" "$screenshot" 2> /dev/null || { problem="no screenshot could be taken"; return 1; }
    spread="$(convert "$screenshot" -format "%[fx:standard_deviation]" info:)"
    awk -v s="$spread" 'BEGIN { exit !(s > 0) }' || { problem="the screenshot is a single colour"; return 1; }

    # The window frames the editor with an equal border left, right and below.
    border=$(((width - editor_width) / 2))
    [ "$border" -ge 0 ] && [ "$border" -le 10 ] && [ $((width - 2 * border)) -eq "$editor_width" ] \
        || { problem="the window is $width wide, not the editor's $editor_width plus a border"; return 1; }
    top=$((height - border - editor_height))
    [ "$top" -ge 0 ] || { problem="the window is $height high, too low for the editor's $editor_height"; return 1; }

    for point in "${expected_colours[@]}"; do
        read -r x y red green blue <<< "$point"
        pixel="$(editor_pixel "$x" "$y")"
        same_colour "$pixel" "$red $green $blue" || { problem="the editor's pixel ($x, $y) is ($pixel), expected ($red $green $blue)"; return 1; }
    done
}

deadline=$((SECONDS + paint_timeout_seconds))
until check_window; do
    kill -0 "$app_pid" 2> /dev/null || fail "the app exited after showing its window"
    [ "$SECONDS" -lt "$deadline" ] || fail "not shown within $paint_timeout_seconds s: $problem"
    sleep 0.1
done

# Exactly editor_height high: the editor's first row is its background, the row above it (the
# framework's notice) is not. One row more would put the background above it too.
background="241 241 241"
same_colour "$(editor_pixel 5 0)" "$background" || fail "the editor's first row is not its background"
! same_colour "$(editor_pixel 5 -1)" "$background" || fail "the editor is taller than $editor_height"

echo "window \"$window_title\" ${width}x${height} shows the ${editor_width}x${editor_height} editor; screenshot: $screenshot"
