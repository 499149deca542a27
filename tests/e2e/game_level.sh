#!/bin/bash
# A level is played in the game: "Play" on the menu leads to the level
# select, its "Level 1" button to the game screen, where the shapes fall and
# clicks land on the field. The frame written when the window is closed
# shows the level being played; Esc would have left it, so the close comes
# while it still runs.
set -u
. "$(dirname "$0")/game_lib.sh"
log="$E2E_TMP/level.log"
shot="$E2E_TMP/level.png"

export TARBELL_TRACE_INPUT=1 KESTO_MSGBOX_ANSWER=yes
start_game level -nofullscreen --screenshot "$shot"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
click_until "$log" 'screen "MainMenu"' "$W" 980 740 || fail "the menu did not come" "$log"

click() {
    xdotool mousemove --window "$W" "$1" "$2"
    sleep 0.3
    xdotool click 1
    wait_log "$log" "$3" || fail "no \"$3\" after a click at $1,$2" "$log"
}

# "Play" on the menu, then level 1 on the map (scene -325, 174: column
# 187, row 210).
click 372 404 'screen "LevelSelect"'
# The map binds its buttons on the update after it is built: give a loaded
# machine time for it.
sleep 2
click 187 210 'screen "Game"'

# Let the shapes fall, then click about the lower field a few times.
sleep 8
for x in 300 500 700; do
    xdotool mousemove --window "$W" "$x" 650
    sleep 0.2
    xdotool click 1
    sleep 0.5
done
sleep 2
grep -qF 'screen "Game"' "$log" || fail "the game screen did not come" "$log"
! grep -qiE 'error|exception' "$log" || fail "errors while playing" "$log"

"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
wait_exit "$GAME_PID" 60 || fail "the close with the answer Yes did not end the game" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
[ -s "$shot" ] || fail "no screenshot written" "$log"
# E2E_KEEP_SHOT=FILE keeps the frame for a look.
[ -z "${E2E_KEEP_SHOT:-}" ] || cp "$shot" "$E2E_KEEP_SHOT"
exit 0
