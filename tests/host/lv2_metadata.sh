#!/usr/bin/env bash
# Checks the built LV2 bundle with the LV2 reference tools (lilv's lv2ls and lv2info, serd's sordi),
# which read it as every lilv-based host does: URI, name, maintainer, version, ports, the parameters
# as input control ports with their option labels, integer steps, switches and units, and the
# resizable X11 editor.
# Usage: lv2_metadata.sh BUNDLE URI VERSION
set -euo pipefail

bundle="$(cd "$1" && pwd)"
uri="$2"
version="$3"
expected_parameters=38
# Audio 2 in and 2 out, atom in and out, latency, free-wheeling and enabled, then one per parameter.
expected_ports=$((9 + expected_parameters))
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Only the built bundle: never an installed copy from the user's folders.
export LV2_PATH="$(dirname "$bundle")"

listed="$(lv2ls)"
grep -qxF "$uri" <<< "$listed" || fail "lv2ls does not list $uri; it lists: $listed"

info="$(lv2info "$uri")"
echo "$info"

field() {
    awk -v name="$1:" '$1 == name || ($1 " " $2) == name { sub(/^[^:]*:[ \t]*/, ""); print; exit }' <<< "$info"
}

[ "$(field Name)" = "Quello" ] || fail "name \"Quello\", got \"$(field Name)\""
[ "$(field Author)" = "Corvalen" ] || fail "author \"Corvalen\", got \"$(field Author)\""
[ "$(field Bundle)" = "file://$bundle/" ] || fail "bundle file://$bundle/, got \"$(field Bundle)\""

# A port's "Type:" lines list its classes; count ports by the pair of classes they carry.
count_ports() {
    awk -v first="$1" -v second="$2" '
        /^\tPort [0-9]+:/ { if (a && b) n++; a = 0; b = 0; next }
        index($0, first) { a = 1 }
        index($0, second) { b = 1 }
        END { if (a && b) n++; print n + 0 }' <<< "$info"
}

lv2core="http://lv2plug.in/ns/lv2core"
[ "$(count_ports "$lv2core#AudioPort" "$lv2core#InputPort")" = 2 ] || fail "2 audio input ports"
[ "$(count_ports "$lv2core#AudioPort" "$lv2core#OutputPort")" = 2 ] || fail "2 audio output ports"
[ "$(count_ports "http://lv2plug.in/ns/ext/atom#AtomPort" "$lv2core#InputPort")" = 1 ] || fail "1 atom input port for parameter messages"
[ "$(count_ports "$lv2core#ControlPort" "$lv2core#InputPort")" = $((2 + expected_parameters)) ] \
    || fail "$((2 + expected_parameters)) input control ports (free-wheeling, enabled and one per parameter)"

ports="$(grep -c $'^\tPort [0-9]*:' <<< "$info" || true)"
[ "$ports" = "$expected_ports" ] || fail "$expected_ports ports, got $ports"
symbols="$(awk '$1 == "Symbol:" { print $2 }' <<< "$info")"
[ "$(sort -u <<< "$symbols" | wc -l)" = "$expected_ports" ] || fail "$expected_ports different port symbols, got: $(sort <<< "$symbols" | uniq -c | awk '$1 > 1' | tr '\n' ' ')"
[ "$(grep -c '^p_' <<< "$symbols")" = "$expected_parameters" ] || fail "$expected_parameters parameter ports named p_<ID>"

triples="$(sordi "$bundle/dsp.ttl")"
grep -q "<http://usefulinc.com/ns/doap#revision> \"$version\"" <<< "$triples" || fail "doap:revision \"$version\""
grep -q "<$uri> <$lv2core#minorVersion> \"3\"" <<< "$triples" || fail "lv2:minorVersion 3"
grep -q "<$uri> <$lv2core#microVersion> \"1\"" <<< "$triples" || fail "lv2:microVersion 1"

# Parameters are ports only: a patch property as well would show each control twice.
properties="$(grep -c "#type> <$lv2core#Parameter> \.$\|<http://lv2plug.in/ns/ext/patch#\(writable\|readable\)>" <<< "$triples" || true)"
[ "$properties" = 0 ] || fail "no parameter described as a patch property, got $properties triples"

# The parameters' ports as lilv-based hosts (Ardour) read them, from the triples themselves (lilv
# 0.24's lv2info does not print every property). One line per fact of a port "p_<ID>",
# "ID<tab>KIND<tab>VALUE[<tab>LABEL]", where KIND is minimum, maximum, property, unit or point (a
# scale point's value and label); sorted by ID, kind, value. Properties of anything that is not a
# port of the plug-in are reported as "!SUBJECT<tab>property...".
facts="$(awk -v plugin="<$uri>" -v lv2="<$lv2core#" \
    -v units="<http://lv2plug.in/ns/extensions/units#" \
    -v value_predicate="<http://www.w3.org/1999/02/22-rdf-syntax-ns#value>" \
    -v label_predicate="<http://www.w3.org/2000/01/rdf-schema#label>" '
    function literal(text) { match(text, /"[^"]*"/); return substr(text, RSTART + 1, RLENGTH - 2) }
    function name(iri, namespace) { return substr(iri, length(namespace) + 1, length(iri) - length(namespace) - 1) }
    function add(node, fact) { facts[node] = facts[node] fact "\n" }
    $1 == plugin && $2 == lv2 "port>" { is_port[$3] = 1 }
    $2 == lv2 "symbol>" { symbol[$1] = literal($0) }
    $2 == value_predicate { point_value[$1] = literal($0) }
    $2 == label_predicate && $1 ~ /^_:/ { point_label[$1] = literal($0) }
    $2 == lv2 "minimum>" || $2 == lv2 "maximum>" { add($1, name($2, lv2) "\t" literal($0)) }
    $2 == lv2 "portProperty>" { add($1, "property\t" name($3, lv2)) }
    $2 == units "unit>" { add($1, "unit\t" name($3, units)) }
    $2 == lv2 "scalePoint>" { owner[$3] = $1 }
    END {
        for (node in owner) add(owner[node], "point\t" point_value[node] "\t" point_label[node])
        for (node in facts) {
            if (!(node in is_port)) { if (facts[node] ~ /property/) printf "!%s\tproperty\n", node; continue }
            if (symbol[node] !~ /^p_/) continue
            n = split(facts[node], lines, "\n")
            for (i = 1; i < n; i++) print substr(symbol[node], 3) "\t" lines[i]
        }
    }' <<< "$triples" \
    | sort -t $'\t' -k1,1 -k2,2 -k3,3g)"
not_ports="$(grep '^!' <<< "$facts" || true)"
[ -z "$not_ports" ] || fail "lv2:portProperty only on ports, found it on: $not_ports"
echo "Mode as the bundle describes it:"
awk -F '\t' '$1 == "mode"' <<< "$facts"

# The symbols that have a fact, e.g. `symbols_with property integer`.
symbols_with() {
    awk -F '\t' -v kind="$1" -v value="$2" '$2 == kind && $3 == value { print $1 }' <<< "$facts" | sort | tr '\n' ' '
}

# expect_points SYMBOL FIRST_VALUE "LABEL|LABEL|...": the scale points, one per whole number.
expect_points() {
    local symbol=$1 value=$2 expected="" label
    local IFS='|'
    for label in $3; do
        expected+="$symbol"$'\t'point$'\t'"$value"$'\t'"$label"$'\n'
        value=$((value + 1))
    done
    local actual
    actual="$(awk -F '\t' -v symbol="$symbol" '$1 == symbol && $2 == "point"' <<< "$facts")"
    [ "$actual" = "${expected%$'\n'}" ] || fail "scale points of $symbol: expected
${expected}got
$actual"
}

expect_points mode 1 "Normal|Rev Forw|Pure Rev|Chaos|Rev Chaos|Frequency|Pitch"
expect_points distFunction 1 "Saturation|Asym|Clip|Tube|Rectify|Crackly|Lightning|Amp|Bumpy|Razor|Pixelated|Comb|Samurai|Stressed|Fresh"
expect_points timeMode 0 "ms|nrm|trip|dot"
expect_points timeNrm 0 "1/1|1/2|1/4|1/8|1/16"
expect_points timeTrip 0 "1/1t|1/2t|1/4t|1/8t|1/16t"
expect_points timeDot 0 "1/1.|1/2.|1/4.|1/8.|1/16."
expect_points splitTestingSide 0 "A|B"
switches="bypassAll fdbFil midSideMode mono pipo postDist"
for switch in $switches; do
    expect_points "$switch" 0 "Off|On"
done

options="distFunction mode splitTestingSide timeDot timeMode timeNrm timeTrip"
sorted() { tr ' ' '\n' <<< "$*" | grep . | sort | tr '\n' ' '; }
expect_symbols() {
    local description=$1 actual=$2 expected
    expected="$(sorted "$3")"
    [ "$actual" = "$expected" ] || fail "$description: expected $expected, got $actual"
}
expect_symbols "integer parameters" "$(symbols_with property integer)" "$options $switches diffQuality pitchShift"
expect_symbols "enumerations" "$(symbols_with property enumeration)" "$options $switches"
expect_symbols "switches" "$(symbols_with property toggled)" "$switches"
expect_symbols "parameters in Hz" "$(symbols_with unit hz)" "highCut lowCut"
expect_symbols "parameters in semitones" "$(symbols_with unit semitone12TET)" "pitchShift"
units_given="$(awk -F '\t' '$2 == "unit"' <<< "$facts" | wc -l)"
[ "$units_given" = 3 ] || fail "units only for highCut, lowCut and pitchShift, got $units_given"

# Every scale point lies inside its parameter's range (the values the host exchanges).
outside="$(awk -F '\t' '
    $2 == "minimum" { minimum[$1] = $3 } $2 == "maximum" { maximum[$1] = $3 }
    $2 == "point" && !($1 in minimum && $3 + 0 >= minimum[$1] + 0 && $3 + 0 <= maximum[$1] + 0) { print $1 " " $3 " \"" $4 "\"" }' <<< "$facts")"
[ -z "$outside" ] || fail "scale points outside their parameter's range: $outside"

# The editor: an X11 UI that hosts may resize (JUCE writes ui:resize as an optional feature only
# when the editor says it is resizable, ui:noUserResize otherwise).
grep -qF "Class:  http://lv2plug.in/ns/extensions/ui#X11UI" <<< "$info" || fail "no X11 UI listed"
ui_triples="$(sordi "$bundle/ui.ttl")"
grep -qF "<$uri:UI> <http://lv2plug.in/ns/lv2core#optionalFeature> <http://lv2plug.in/ns/extensions/ui#resize>" <<< "$ui_triples" \
    || fail "the UI does not offer ui:resize"
if grep -qF "<http://lv2plug.in/ns/lv2core#optionalFeature> <http://lv2plug.in/ns/extensions/ui#noUserResize>" <<< "$ui_triples"; then
    fail "the UI declares ui:noUserResize"
fi

[ "$failures" -eq 0 ] || exit 1
echo "lv2ls and lv2info list $uri with its $ports ports, $expected_parameters of them the parameters' with options, steps, switches and units as expected"
