# Sourced by the tests that need X: starts a private Xvfb server and exports DISPLAY.
# A free display well above :0: JUCE programs with no DISPLAY set fall back to :0, and other tests
# running meanwhile must not end up on this server, which goes away when the test ends.
# Usage: start_private_display LOGFILE; sets xvfb_pid (empty when no server could be started).
# The caller stops the server (kill "$xvfb_pid").

start_private_display() {
    local log="$1" number
    xvfb_pid=""
    for number in $(seq 99 199); do
        [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -screen 0 1920x1200x24 -nolisten tcp 2> "$log" &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [ -S "/tmp/.X11-unix/X$number" ] && break
            kill -0 "$xvfb_pid" 2> /dev/null || break
            sleep 0.1
        done
        # Two tests may try the same number at once: the display is ours only if the server that
        # holds its lock is the one we started (the loser's server may not have exited yet).
        if kill -0 "$xvfb_pid" 2> /dev/null && [ -S "/tmp/.X11-unix/X$number" ] \
            && [ "$(tr -d ' \n' < "/tmp/.X$number-lock" 2> /dev/null)" = "$xvfb_pid" ]; then
            export DISPLAY=":$number"
            return 0
        fi
        kill "$xvfb_pid" 2> /dev/null || true
        wait "$xvfb_pid" 2> /dev/null || true
        xvfb_pid=""
    done
    return 1
}
