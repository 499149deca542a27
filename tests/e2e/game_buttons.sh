#!/bin/bash
# Buttons of the menu react to the pointer: a click on "Play" takes the flow
# exit "Game" and the level-select screen is current in the very frame that
# handles the click (so the next drawn frame shows it); its back button
# (lower left) leads to the menu again; "Store" is pushed and its back
# button pops it.
# The pointer resting on a button shows the button's hover face (checked in
# the frame written when the window is closed).
set -u
. "$(dirname "$0")/game_lib.sh"
log="$E2E_TMP/buttons.log"
shot="$E2E_TMP/hover.png"

export TARBELL_TRACE_INPUT=1 KESTO_MSGBOX_ANSWER=yes
start_game buttons -nofullscreen --screenshot "$shot"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
# Clicks skip the splash; the free corner of the menu holds no button.
click_until "$log" 'screen "MainMenu"' "$W" 980 740 || fail "the menu did not come" "$log"

# Lines of the log from the line holding $1 on.
after() { awk -v t="$1" 'index($0, t) { found = 1 } found' "$log"; }

# click X Y TEXT: clicks once and waits for TEXT in the log.
click() {
    xdotool mousemove --window "$W" "$1" "$2"
    sleep 0.3
    xdotool click 1
    wait_log "$log" "$3" || fail "no \"$3\" after a click at $1,$2" "$log"
}

# "Play" (scene -140, -20 in a 1024 x 768 window: column 372, row 404).
click 372 404 'screen "LevelSelect"'
click_frame=$(after 'screen "MainMenu"' | grep -F 'Left Button up' | tail -n1 | grep -oE '^Frame [0-9]+' | cut -d' ' -f2)
change_frame=$(frame_of "$log" 'screen "LevelSelect"')
[ -n "$click_frame" ] || fail "the click was not seen" "$log"
[ "$change_frame" = "$click_frame" ] ||
    fail "the click in frame $click_frame changed the screen in frame $change_frame" "$log"

# The back button of the level select (scene -440, -318: column 72, row
# 702) takes the exit "Menu": a second "MainMenu" line. (The map binds its
# buttons on the update after it is built; on a loaded machine that can be
# a second later, so the click waits for it.)
sleep 2
menus=$(grep -c 'screen "MainMenu"' "$log")
xdotool mousemove --window "$W" 72 702
sleep 0.3
xdotool click 1
for _ in $(seq 300); do
    [ "$(grep -c 'screen "MainMenu"' "$log")" -gt "$menus" ] && break
    sleep 0.1
done
[ "$(grep -c 'screen "MainMenu"' "$log")" -gt "$menus" ] || fail "the map's back button did not lead to the menu" "$log"
sleep 2
# "Store" (scene -140, -110: column 372, row 494) is pushed; its back button
# (scene -150, -262: column 362, row 646) pops it.
click 372 494 'screen "Store"'
lines_before=$(grep -c 'screen "MainMenu"' "$log")
xdotool mousemove --window "$W" 362 646
sleep 0.3
xdotool click 1
for _ in $(seq 300); do
    [ "$(grep -c 'screen "MainMenu"' "$log")" -gt "$lines_before" ] && break
    sleep 0.1
done
[ "$(grep -c 'screen "MainMenu"' "$log")" -gt "$lines_before" ] || fail "the store's back button did not pop" "$log"

# Rest on "Credits" (column 652, row 584) and close: the frame written then
# shows its hover face, and "Scores" beside it its normal face.
xdotool mousemove --window "$W" 720 600
sleep 2
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
wait_exit "$GAME_PID" 60 || fail "the close with the answer Yes did not end the game" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
"$E2E_PNG_CHECK" "$shot" "$E2E_GAME_DATA/hover.expected" || fail "the hover face is not shown"
