#!/bin/bash
# Scenes that do not load and wrong arguments: the exit status and the
# message naming the place, the reason and the file.
set -u
failures=0
# expect STATUS "TEXT|TEXT..." ARGS...: every TEXT must be on stderr.
expect() {
    local want=$1 texts=$2
    shift 2
    "$TARBELL_TOOL" view "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err"
    local status=$?
    local ok=1
    [ "$status" = "$want" ] || ok=0
    local IFS='|'
    for text in $texts; do
        grep -qF -- "$text" "$E2E_TMP/err" || ok=0
    done
    if [ "$ok" = 0 ]; then
        echo "FAILED: view $* -> status $status (want $want), stderr:"
        tail -n 5 "$E2E_TMP/err"
        failures=$((failures + 1))
    fi
}

R=(--root "$E2E_DATA" --size 64x48 --frames 1)
expect 1 "kesto::lib3d::Application::load_root|load() failed|nosuch.scene" nosuch "${R[@]}"
expect 1 "kesto::lib3d::Application::load_root|load() failed|broken.scene" broken "${R[@]}"
expect 1 "kesto::lib3d::Application::load_root|Camera not found|pixels.scene" pixels --camera Nope "${R[@]}"
expect 1 "no-such-folder/shot.png|cannot write the screenshot" pixels "${R[@]}" \
    --screenshot "$E2E_TMP/no-such-folder/shot.png"
expect 2 "no scene given" "${R[@]}"
expect 2 "--size wants WIDTHxHEIGHT" pixels --size 64by48
expect 2 "--frames wants a positive number" pixels --frames 0
[ "$failures" = 0 ]
