#!/bin/bash
# End-to-end: 40 text nodes drawn by `tarbell-tool view`. The picture must
# not change from frame to frame or from run to run, and three texts drawn
# one to one must show exactly the bitmap `tarbell-tool text` makes for them
# (blended over the black background; 1 level of rounding allowed). Then the
# demo screen of every shipped font must draw as well.
set -u
root="$E2E_TMP/root"
mkdir -p "$root/data"
cp -r "$(dirname "$TARBELL_TOOL")/data/fonts" "$root/data/" || { echo "no fonts beside the tool"; exit 1; }
cp "$TEXT_SCENES/forty.scene" "$TEXT_SCENES/demo.scene" "$root/"

view() { # FRAMES OUT [SCENE SIZE]
    if ! "$TARBELL_TOOL" view "${3:-forty}" --root "$root" --size "${4:-640x480}" --frames "$1" --screenshot "$2" \
            >"$E2E_TMP/out" 2>"$E2E_TMP/log"; then
        echo "view failed:"; tail -n 20 "$E2E_TMP/log"; exit 1
    fi
}
view 2 "$E2E_TMP/a.png"
view 8 "$E2E_TMP/b.png"
view 2 "$E2E_TMP/c.png"
status=0
"$TEXT_PNG_CHECK" same "$E2E_TMP/a.png" "$E2E_TMP/b.png" || { echo "frame 2 and frame 8 differ"; status=1; }
"$TEXT_PNG_CHECK" same "$E2E_TMP/a.png" "$E2E_TMP/c.png" || { echo "two runs differ"; status=1; }

# FONT TEXT X Y: a LEFT, BOTTOM_BLOCK node at world (X, Y) has its bottom
# row on screen row 480 - Y - 1 and its left column at X.
check() {
    if ! "$TARBELL_TOOL" text "$1" "$2" --root "$root" --out "$E2E_TMP/text.png" >"$E2E_TMP/json"; then
        echo "tarbell-tool text $1 failed"; status=1; return
    fi
    "$TEXT_PNG_CHECK" over "$E2E_TMP/a.png" "$E2E_TMP/text.png" "$3" $((480 - $4 - 1)) 1 \
        || { echo "\"$2\" in $1 is not drawn one to one"; status=1; }
}
check data/fonts/body.font "Pixel check: Ag" 12 20
check data/fonts/button.font "Play" 250 14
check data/fonts/title.font "Win" 420 8

# Every shipped font on a screen of the game's colours draws too.
view 2 "$E2E_TMP/demo.png" demo 800x600
exit $status
