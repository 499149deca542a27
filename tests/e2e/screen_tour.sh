#!/bin/bash
# The screens a player reaches from the main menu with the mouse, each left
# by its own back button and visited again: the level map, the store, the
# trophies, the best scores and the credits. The picture of each (taken as
# the window closes, on that screen) is kept beside the test in the build
# folder as tour_NAME.png for a look.
#
# usage: screen_tour.sh KEEP_FOLDER
set -u
. "$(dirname "$0")/game_lib.sh"
keep=$1
mkdir -p "$keep"
export TARBELL_TRACE_INPUT=1 KESTO_MSGBOX_ANSWER=yes

# visit NAME ENTRY "X Y" "BACK_X BACK_Y": from the menu to the flow entry
# ENTRY by a click at X Y, back to the menu by a click at BACK_X BACK_Y,
# there again, and the window closed with the picture kept.
visit() {
    local name=$1 entry=$2 to=($3) back=($4)
    local log="$E2E_TMP/tour_$name.log" shot="$keep/tour_$name.png"
    rm -f "$shot"
    start_game "tour_$name" -nofullscreen --screenshot "$shot"
    local W
    W=$(game_window)
    [ -n "$W" ] || fail "no window titled Tarbell" "$log"
    click_until "$log" 'screen "MainMenu"' "$W" 980 740 || fail "the menu did not come" "$log"
    sleep 1
    click_until "$log" "screen \"$entry\"" "$W" "${to[0]}" "${to[1]}" ||
        fail "$name: no \"$entry\" screen" "$log"
    local menus
    menus=$(grep -c 'screen "MainMenu"' "$log")
    sleep 1.5
    for _ in $(seq 60); do
        [ "$(grep -c 'screen "MainMenu"' "$log")" -gt "$menus" ] && break
        xdotool mousemove --window "$W" "${back[0]}" "${back[1]}" click 1
        sleep 0.5
    done
    [ "$(grep -c 'screen "MainMenu"' "$log")" -gt "$menus" ] ||
        fail "$name: the back button did not lead to the menu" "$log"
    local visits
    visits=$(grep -c "screen \"$entry\"" "$log")
    sleep 1.5
    for _ in $(seq 60); do
        [ "$(grep -c "screen \"$entry\"" "$log")" -gt "$visits" ] && break
        xdotool mousemove --window "$W" "${to[0]}" "${to[1]}" click 1
        sleep 0.5
    done
    [ "$(grep -c "screen \"$entry\"" "$log")" -gt "$visits" ] ||
        fail "$name: the screen did not come a second time" "$log"
    sleep 2
    "$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
    wait_exit "$GAME_PID" 120 || fail "$name: the game did not end" "$log"
    [ "$EXIT_STATUS" = 0 ] || fail "$name: exit status $EXIT_STATUS" "$log"
    [ -s "$shot" ] || fail "$name: no picture kept" "$log"
    echo "$name: to \"$entry\" and back, picture $shot"
}

visit map LevelSelect "372 404" "72 702"
visit store Store "372 492" "362 646"
visit trophies Achievements "650 490" "72 700"
visit scores Leaderboards "372 582" "512 644"
visit credits Credits "650 582" "72 700"
