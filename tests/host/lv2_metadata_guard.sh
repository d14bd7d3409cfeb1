#!/usr/bin/env bash
# The build step that completes the LV2 bundle's dsp.ttl must stop the build when the file is not
# what it expects (as after a JUCE upgrade that writes it differently) and then leave the file as it
# was; over its own output it changes nothing.
# Usage: lv2_metadata_guard.sh TOOL BUNDLE
set -euo pipefail

tool="$1"
ttl="$(cd "$2" && pwd)/dsp.ttl"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

cp "$ttl" "$work/dsp.ttl"
if ! "$tool" "$work/dsp.ttl" > /dev/null; then
    fail "a second run over the completed file fails"
elif ! cmp -s "$ttl" "$work/dsp.ttl"; then
    fail "a second run changes the completed file: $(diff "$ttl" "$work/dsp.ttl" | head -20)"
fi

# expect_refused WHAT SED_SCRIPT: the completed file changed by the script must be refused, with
# a message, and stay exactly as it was.
expect_refused() {
    local what=$1
    sed -e "$2" "$ttl" > "$work/dsp.ttl"
    cp "$work/dsp.ttl" "$work/before.ttl"

    if cmp -s "$ttl" "$work/before.ttl"; then
        fail "$what: the fixture does not change the file"
        return
    fi

    local status=0
    "$tool" "$work/dsp.ttl" > /dev/null 2> "$work/stderr" || status=$?
    [ "$status" -eq 1 ] || fail "$what: exit status 1 expected, got $status"
    [ -s "$work/stderr" ] || fail "$what: no message"
    cmp -s "$work/before.ttl" "$work/dsp.ttl" || fail "$what: the file was changed"
    echo "refused, $what: $(head -1 "$work/stderr")"
}

expect_refused "values exchanged as 0..1" 's/^\tlv2:maximum 7 ;$/\tlv2:maximum 1 ;/'
expect_refused "another default" 's/^\tlv2:default 8 ;$/\tlv2:default 4 ;/'
expect_refused "a parameter missing" '/^plug:mode$/,/^$/d'
expect_refused "a parameter the plug-in does not have" 's/^plug:mode$/plug:modus/'
expect_refused "a parameter described twice" '/^plug:mode$/,/^$/H;$G'
expect_refused "another label" 's/^\trdfs:label "Mode" ;$/\trdfs:label "Modus" ;/'
expect_refused "values typed other than float" '0,/rdfs:range atom:Float ;/s//rdfs:range atom:Int ;/'
expect_refused "a property between label and range" '/^\trdfs:label "Mode" ;$/a\\tpg:group plug:main ;'
expect_refused "an unknown property after the range" '/^\tlv2:maximum 20000 ;$/a\\tpprop:rangeSteps 100 ;'
expect_refused "another statement layout" 's/^\ta lv2:Parameter ;$/    a lv2:Parameter ;/'
expect_refused "another units vocabulary" 's|^@prefix units: .*|@prefix units: <http://example.org/units#> .|'

[ "$failures" -eq 0 ] || exit 1
echo "the LV2 metadata step refuses every unexpected file and leaves it whole"
