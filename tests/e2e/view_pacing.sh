#!/bin/bash
# With nothing moving and no present that waits for the display, the frame
# loop rests so that it draws at most 60 frames a second. This can only fail
# when the limit is broken: a slow machine draws fewer frames, not more.
set -u
for vsync in --no-vsync ""; do
    line=$("$TARBELL_TOOL" view pixels --root "$E2E_DATA" --size 160x120 --frames 90 --stats $vsync \
        2>"$E2E_TMP/log" | grep '^stats ')
    echo "${vsync:-vsync asked}: $line"
    fps=${line##*fps=}
    fps=${fps%% *}
    if [ -z "$fps" ] || ! awk -v f="$fps" 'BEGIN { exit !(f <= 60.5) }'; then
        echo "FAILED: more than 60 frames a second (${fps:-no stats})"
        exit 1
    fi
done
