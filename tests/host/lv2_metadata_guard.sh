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

# expect_refused WHAT PERL_SUBSTITUTION: the completed file changed by the substitution (run over
# the whole file at once) must be refused, with a message, and stay exactly as it was.
expect_refused() {
    local what=$1
    perl -0pe "$2" "$ttl" > "$work/dsp.ttl"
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

expect_refused "values exchanged as 0..1" 's/^\t\tlv2:maximum 7 ;$/\t\tlv2:maximum 1 ;/m'
expect_refused "another default" 's/^\t\tlv2:default 8 ;$/\t\tlv2:default 4 ;/m'
expect_refused "a parameter without its port" 's/"p_mode"/"mode"/'
expect_refused "a port of a parameter the plug-in does not have" 's/"p_mode"/"p_modus"/'
expect_refused "a parameter with two ports" 's/(\t\] , \[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index \d+ ;\n\t\tlv2:symbol "p_mode" ;\n.*?\n)(?=\t\])/$1$1/s'
expect_refused "a port out of the parameters' order" 's/lv2:index (\d+) ;(?=\n\t\tlv2:symbol "p_mode")/"lv2:index " . ($1 + 1) . " ;"/e'
expect_refused "another name" 's/^\t\tlv2:name "Mode" ;$/\t\tlv2:name "Modus" ;/m'
expect_refused "a property between name and range" 's/^(\t\tlv2:name "Mode" ;\n)/$1\t\tpg:group plug:main ;\n/m'
expect_refused "an unknown property after the range" 's/^(\t\tlv2:maximum 20000 ;\n)/$1\t\tpprop:rangeSteps 100 ;\n/m'
expect_refused "another port layout" 's/^\t\ta lv2:InputPort , lv2:ControlPort ;(?=\n\t\tlv2:index \d+ ;\n\t\tlv2:symbol "p_)/    a lv2:InputPort , lv2:ControlPort ;/m'
expect_refused "a parameter as a patch property as well" 's/\z/\nplug:mode\n\ta lv2:Parameter ;\n\trdfs:label "Mode" .\n/'
expect_refused "another units vocabulary" 's|^\@prefix units: .*|\@prefix units: <http://example.org/units#> .|m'

[ "$failures" -eq 0 ] || exit 1
echo "the LV2 metadata step refuses every unexpected file and leaves it whole"
