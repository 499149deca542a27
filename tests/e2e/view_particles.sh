#!/bin/bash
# Particles drawn by the view tool: three still particles, one per blend
# mode, must blend over the background as their modes say.
set -u
shot="$E2E_TMP/particles.png"
if ! "$TARBELL_TOOL" view particles --root "$E2E_DATA" --size 240x80 --frames 4 \
        --screenshot "$shot" >"$E2E_TMP/out" 2>"$E2E_TMP/log"; then
    echo "view failed:"; tail -n 20 "$E2E_TMP/log"; exit 1
fi
"$E2E_PNG_CHECK" "$shot" "$E2E_DATA/particles.expected"
