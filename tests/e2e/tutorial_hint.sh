#!/bin/bash
# A new player's first level greets them with its first hint, and a click on
# the hint's box puts it away: the menu's "Play", level 1 on the map, the
# welcome hint shown, then hidden by the click.
set -u
. "$(dirname "$0")/game_lib.sh"
log="$E2E_TMP/hint.log"
export TARBELL_TRACE_INPUT=1 KESTO_MSGBOX_ANSWER=yes
welcome='hint "data/tutorials/level01_welcome.scene"'

start_game hint -nofullscreen
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
click_until "$log" 'screen "MainMenu"' "$W" 980 740 || fail "the menu did not come" "$log"
sleep 1
click_until "$log" 'screen "LevelSelect"' "$W" 372 404 || fail "Play did not lead to the map" "$log"
sleep 2
click_until "$log" 'screen "Game"' "$W" 185 207 || fail "level 1 did not start" "$log"
wait_log "$log" "Tutorial: $welcome shown" || fail "the first hint did not show" "$log"
# The box lies across the top of the field.
for _ in $(seq 40); do
    grep -qF "Tutorial: $welcome hidden" "$log" && break
    sleep 0.5
    xdotool mousemove --window "$W" 512 215 click 1
done
grep -qF "Tutorial: $welcome hidden" "$log" || fail "a click did not hide the first hint" "$log"
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
wait_exit "$GAME_PID" 120 || fail "the game did not end" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
echo "the welcome hint showed and a click hid it"
