#!/bin/bash
# A new player on a fresh installation: the player window takes a typed
# name (the new profile is saved at once), the map plays level 1, the sound
# window's music slider takes effect and is saved when the window closes,
# and the full-screen button switches the window mode at once, keeping the
# player's option in step.
set -u
. "$(dirname "$0")/game_lib.sh"
log="$E2E_TMP/menus.log"
export TARBELL_TRACE_INPUT=1 KESTO_MSGBOX_ANSWER=yes XDG_DATA_HOME="$E2E_TMP/home"
profiles="$XDG_DATA_HOME/velloran entertainment/tarbell"

start_game menus -nofullscreen --screenshot "$E2E_TMP/menus.png"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
click_until "$log" 'screen "MainMenu"' "$W" 980 740 || fail "the menu did not come" "$log"
sleep 2

# click X Y [TEXT]: clicks once and, with TEXT, waits for it in the log.
click() {
    xdotool mousemove --window "$W" "$1" "$2"
    sleep 0.4
    xdotool click 1
    sleep 0.6
    [ -z "${3:-}" ] || wait_log "$log" "$3" || fail "no \"$3\" after a click at $1,$2" "$log"
}

# The player button (scene -460, 330), "New" (-205, -185), the name, Enter,
# then "Done" (205, -185).
click 52 54
click 307 569
xdotool type --window "$W" --delay 120 "Kim-42"
sleep 0.5
xdotool key --window "$W" Return
sleep 1
click 717 569
for _ in $(seq 100); do [ -f "$profiles/profile1.dat" ] && break; sleep 0.1; done
[ -f "$profiles/profile1.dat" ] || fail "the new player was not saved" "$log"
grep -qa "Kim42" "$profiles/profile1.dat" || fail "the saved player is not Kim42"

# "Play", then level 1 on the map (scene -325, 174).
click 372 404 'screen "LevelSelect"'
# The map binds its buttons on the update after it is built: give a loaded
# machine time for it.
sleep 2
click 187 210 'screen "Game"'
sleep 3
# Esc pauses the level; the pause panel's "Home" asks whether to leave, and
# "Yes" goes back to the main menu.
lines=$(grep -c 'screen "MainMenu"' "$log")
xdotool key --window "$W" Escape
sleep 1.5
click 512 542
sleep 1
click 380 444
for _ in $(seq 100); do [ "$(grep -c 'screen "MainMenu"' "$log")" -gt "$lines" ] && break; sleep 0.1; done
[ "$(grep -c 'screen "MainMenu"' "$log")" -gt "$lines" ] || fail "the pause panel did not lead home" "$log"
sleep 1

# The sound window (scene 90, -325); the music track runs from scene x -80
# to 220 at y 90: a quarter along is column 507, row 294. "OK" (-130, -150)
# closes the window and saves the player.
click 602 709
click 507 294
click 382 534
sleep 1
# The music volume is the fifth field: tag, name "Kim42", one flag, the
# effects volume, then the music volume (little-endian float).
volume=$(od -An -tf4 -j20 -N4 "$profiles/profile1.dat" | tr -d ' ')
awk -v v="$volume" 'BEGIN { exit !(v > 0.2 && v < 0.3) }' || fail "music volume saved as $volume, not about 0.25"

# The full-screen button (scene 170, -325) switches the window mode at once:
# the rendering device is reset in the frames after the click, and the
# player's option follows. (Without a window manager the X server cannot
# show a full-screen window, so the switch back is left to the unit tests.)
resets() { grep -c 'Hardware::restore_resources' "$log"; }
before=$(resets)
click 682 709
for _ in $(seq 100); do [ "$(resets)" -gt "$before" ] && break; sleep 0.1; done
[ "$(resets)" -gt "$before" ] || fail "the full-screen button did not switch the mode" "$log"
sleep 1
# The option byte follows the level entries: count at byte 59, five bytes
# each from byte 63.
levels=$(od -An -tu4 -j59 -N4 "$profiles/profile1.dat" | tr -d ' ')
option=$(od -An -tu1 -j$((63 + 5 * levels)) -N1 "$profiles/profile1.dat" | tr -d ' ')
[ "$option" = 1 ] || fail "the saved full-screen option is $option"

"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
wait_exit "$GAME_PID" 60 || fail "the close with the answer Yes did not end the game" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
! grep -qiE 'runtime error|exception' "$log" || fail "errors in the log" "$log"
exit 0
