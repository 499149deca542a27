#!/bin/bash
# The view tool draws the pixel scene; its last frame must match the table
# of expected pixels.
set -u
shot="$E2E_TMP/shot.png"
if ! "$TARBELL_TOOL" view pixels --root "$E2E_DATA" --size 160x120 --frames 3 \
        --screenshot "$shot" >"$E2E_TMP/out" 2>"$E2E_TMP/log"; then
    echo "view failed:"; tail -n 20 "$E2E_TMP/log"; exit 1
fi
"$E2E_PNG_CHECK" "$shot" "$E2E_DATA/pixels.expected"
