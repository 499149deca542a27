#!/bin/bash
# Closing the window asks the quit question: No keeps the game running, Yes
# ends it with the normal exit status. Where no message box can be shown
# (KESTO_MSGBOX_ANSWER=none stands for such a desktop) the game asks in its
# own dialog: No there keeps it running, and a second close while the dialog
# is up ends the game, so the window can always be closed.
set -u
. "$(dirname "$0")/game_lib.sh"

ended_normally() {
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$1"
    [ "$(grep -v '^$' "$1" | tail -n1)" = "exit code 2000000000" ] || fail "not the normal exit code" "$1"
}

# The message box the game shows: a visible window without a title that
# was not there before the question (remember_windows). With no window
# manager nothing gives the box the keyboard: it is focused here, as a
# desktop focuses a new dialog, before keys are sent to it.
remember_windows() {
    BEFORE=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)
}
find_box() {
    for _ in $(seq 300); do
        B=$(xdotool search --onlyvisible --name '^$' 2>/dev/null | sort |
            comm -23 - <(echo "$BEFORE") | grep -vx "$1" | tail -n1)
        if [ -n "$B" ]; then
            timeout 10 xdotool windowfocus --sync "$B" 2>/dev/null || true
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# --- the system message box -----------------------------------------------------
log="$E2E_TMP/box.log"
start_game box -nofullscreen
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
wait_log "$log" 'screen "Splash"' || fail "the splash did not show" "$log"
remember_windows
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
find_box "$W" || fail "no question was asked" "$log"
xdotool key --window "$B" Escape
sleep 2
kill -0 "$GAME_PID" 2>/dev/null || fail "No ended the game" "$log"
grep -q 'exit code' "$log" && fail "No ended the game" "$log"
xdotool search --onlyvisible --name '^$' 2>/dev/null | grep -qx "$B" && fail "No did not close the question" "$log"
remember_windows
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the second close request"
find_box "$W" || fail "no question was asked the second time" "$log"
xdotool key --window "$B" Return
wait_exit "$GAME_PID" 60 || fail "Yes did not end the game" "$log"
ended_normally "$log"

# --- the game's own dialog ---------------------------------------------------------
log="$E2E_TMP/dialog.log"
export KESTO_MSGBOX_ANSWER=none TARBELL_TRACE_INPUT=1
start_game dialog -nofullscreen --screenshot "$E2E_TMP/dialog.png"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
wait_log "$log" 'screen "Splash"' || fail "the splash did not show" "$log"
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
wait_log "$log" "asking in the game's own dialog" || fail "the game's own dialog did not open" "$log"
# "No" sits at (135, -65) of the 1024 x 768 screen: column 647, row 449.
xdotool mousemove --window "$W" 647 449
sleep 0.5
xdotool click 1
wait_log "$log" 'Quit dialog: No' || fail "No in the dialog was not taken" "$log"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "No in the dialog ended the game" "$log"
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
for _ in $(seq 100); do
    [ "$(grep -c "asking in the game's own dialog" "$log")" -ge 2 ] && break
    sleep 0.1
done
[ "$(grep -c "asking in the game's own dialog" "$log")" -ge 2 ] || fail "the dialog did not open again" "$log"
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the third close request"
wait_exit "$GAME_PID" 60 || fail "closing while the dialog is up did not end the game" "$log"
ended_normally "$log"
"$E2E_PNG_CHECK" "$E2E_TMP/dialog.png" "$E2E_GAME_DATA/dialog.expected" || fail "the dialog is not on the last frame"
