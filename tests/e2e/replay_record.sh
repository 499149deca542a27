#!/bin/bash
# A game played in the window with the mouse and keys is recorded and then
# replayed: the first shipped level with a seed and a fixed step, clicked
# along the bottom of the field by xdotool and closed with the close button
# (answered Yes). The recording holds the moves, buttons and keys and ends
# where the game ended; the replay, with real pointer input going on beside
# it, ends there by itself in the same state (the log's closing state line)
# and with the same picture.
set -u
. "$(dirname "$0")/game_lib.sh"
bin=$(dirname "$TARBELL")
level="$bin/data/levels/level01.xml"
replay="$E2E_TMP/game.replay"
export TARBELL_TRACE_INPUT=1 KESTO_MSGBOX_ANSWER=yes

log="$E2E_TMP/record.log"
start_game record -nofullscreen --play "$level" --seed 3 --fixed-dt 0.1 --record "$replay" \
    --screenshot "$E2E_TMP/record.png"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
wait_log "$log" 'screen "Game"' || fail "the game screen did not come" "$log"
sleep 6 # shapes fall
for x in 200 330 460 590 720 850; do
    xdotool mousemove --window "$W" "$x" 745
    sleep 0.3
    xdotool click 1
    sleep 0.5
done
xdotool key --window "$W" a
# Esc pauses: the quit question would pause the game anyway (the window
# loses the focus), so both games end on the pause panel.
xdotool key --window "$W" Escape
sleep 1
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
wait_exit "$GAME_PID" 120 || fail "the recorded game did not end" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
recorded=$(grep -F 'level at the end' "$log")
[ -n "$recorded" ] || fail "no closing state line" "$log"
for kind in move press release keydown keyup char end; do
    grep -qE "^[0-9]+ $kind( |$)" "$replay" || fail "no \"$kind\" event recorded" "$replay"
done
clicks=$(grep -c ' release left' "$replay")
[ "$clicks" -ge 6 ] || fail "$clicks button releases recorded" "$replay"

log="$E2E_TMP/replay.log"
# The replay plays for a player as new as the recorded one: achievements the
# recorded game earned would not be announced again.
export XDG_DATA_HOME="$E2E_TMP/replay_home"
mkdir -p "$XDG_DATA_HOME"
start_game replay -nofullscreen --play "$level" --seed 3 --fixed-dt 0.1 --replay "$replay" \
    --screenshot "$E2E_TMP/replay.png"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
# Real input meanwhile changes nothing.
for x in 250 500 750; do
    xdotool mousemove --window "$W" "$x" 740 click 1 2>/dev/null
    sleep 0.3
done
wait_exit "$GAME_PID" 300 || fail "the replay did not end where the recorded game ended" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
replayed=$(grep -F 'level at the end' "$log")
[ "$replayed" = "$recorded" ] || fail "recorded \"$recorded\", replayed \"$replayed\"" "$log"
# The same picture, but for the pointer (the real one while recording) and
# effects that keep moving while a frame waits for a picture to load: at
# most 1 % of the pixels may differ.
python3 "$(dirname "$0")/replay_png_diff.py" "$E2E_TMP/record.png" "$E2E_TMP/replay.png" 0.01 ||
    fail "the replay's last picture differs from the recorded game's" "$log"
echo "recorded and replayed: $recorded"
# E2E_KEEP_SHOT=FILE keeps the replay's last picture for a look.
[ -z "${E2E_KEEP_SHOT:-}" ] || cp "$E2E_TMP/replay.png" "$E2E_KEEP_SHOT"
exit 0
