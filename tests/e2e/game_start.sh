#!/bin/bash
# The game starts from the build folder with a fresh data home, shows the
# splash and reaches the loading screen and then the main menu on its own;
# "--frames N --screenshot OUT.png" ends normally after N frames and writes
# a picture that shows the screen.
set -u
. "$(dirname "$0")/game_lib.sh"
log="$E2E_TMP/start.log"

start_game start -nofullscreen
wait_log "$log" 'screen "Splash"' || fail "the splash did not show" "$log"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
wait_log "$log" 'screen "Loading"' || fail "the splash did not end" "$log"
wait_log "$log" 'screen "MainMenu"' || fail "the loading screen did not lead to the menu" "$log"
kill "$GAME_PID"
wait_exit "$GAME_PID" || fail "the game did not stop on SIGTERM" "$log"

# A fixed number of frames, then the normal end with the last frame written.
shot="$E2E_TMP/splash.png"
start_game frames -nofullscreen --frames 120 --screenshot "$shot"
wait_exit "$GAME_PID" 120 || fail "--frames 120 did not end the game" "$E2E_TMP/frames.log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after --frames" "$E2E_TMP/frames.log"
[ "$(grep -v "^$" "$E2E_TMP/frames.log" | tail -n1)" = "exit code 2000000000" ] ||
    fail "the log does not end with the normal exit code" "$E2E_TMP/frames.log"
[ -s "$shot" ] || fail "no screenshot was written" "$E2E_TMP/frames.log"
"$E2E_PNG_CHECK" "$shot" "$E2E_GAME_DATA/splash.expected" || fail "the screenshot does not show the splash"
