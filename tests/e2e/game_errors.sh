#!/bin/bash
# A broken or missing start-up file ends the game with the error's text (on
# stderr and in the log: no message box can be shown here) and its exit
# status: 1 for a bad resource (2000000001), 2 for another error
# (2000000002). The game runs from a copy of the program whose data folder
# holds the build's data with one file replaced.
set -u
. "$(dirname "$0")/game_lib.sh"

# expect NAME STATUS TEXT...: runs the copy NAME and checks its status and
# that every TEXT line is in its error output and its log.
expect() {
    local name=$1 status=$2
    shift 2
    local out="$E2E_TMP/$name.out" err="$E2E_TMP/$name.err"
    timeout 120 "$E2E_TMP/$name/tarbell" -nofullscreen >"$out" 2>"$err"
    local got=$?
    [ "$got" = "$status" ] || fail "$name: exit status $got, expected $status" "$err"
    for text in "$@"; do
        grep -qF -- "$text" "$err" || fail "$name: \"$text\" is not on stderr" "$err"
        grep -qF -- "$text" "$out" || fail "$name: \"$text\" is not in the log" "$out"
    done
    local code=$((2000000000 + status))
    [ "$(grep -v '^$' "$out" | tail -n1)" = "exit code $code" ] || fail "$name: the log does not end with exit code $code" "$out"
}

make_copy truncated
write_definitions truncated '<?xml version="1.0"?><Game><Window Width="1024"'
expect truncated 1 "In: TarbellApplication::Initialize" "Description: Failed to load root game resource" \
    "Resource: data/tarbell"

make_copy halfsize
write_definitions halfsize '<?xml version="1.0"?><Game><Window Width="1024"/></Game>'
expect halfsize 1 "In: game::GameDefinition::OnNode" \
    "Description: Screen node in game properties should specify both width and height" \
    "Resource: data/tarbell"

make_copy noflow
write_definitions noflow '<?xml version="1.0"?>
<Game><Window Width="1024" Height="768"/><ScreenFlow><Resource Path="data/nowhere.xml"/></ScreenFlow></Game>'
expect noflow 1 "In: game::flow::FlowDefinition::OnNode" "Description: load() failed" "Resource: data/nowhere.xml"

make_copy noloading
rm -r "$E2E_TMP/noloading/data/loading"
expect noloading 1 "In: TarbellApplication::Initialize" "Description: Failed to load" \
    "Resource: data/loading/loading.scene"
exit 0
