#!/bin/bash
# A recorded game replays in the real program to its end: the headless
# player (tarbell-tool play) plays a shipped level with a seed and a
# fixed step, to a win ("win": it collects monsters first) or to a loss
# ("lose": it clicks the smallest groups until the mana runs out), and
# writes its clicks as a replay of pointer events; the program then plays
# the level file with the same seed and step from that replay. The log must
# tell the same end, and three screenshots are kept beside the test in the
# build folder (replay_win_start.png, _mid.png, _end.png).
#
# usage: replay_game.sh win|lose KEEP_FOLDER
set -u
. "$(dirname "$0")/game_lib.sh"
outcome=$1
keep=$2
bin=$(dirname "$TARBELL")
# A day level without a tutorial: in the window a hint takes the first
# clicks for itself, which the headless player does not see.
level="$bin/data/levels/level07.xml"
replay="$E2E_TMP/$outcome.replay"
log="$E2E_TMP/replay_$outcome.log"
seed=7
dt=0.1
case "$outcome" in
    win) strategy=(--strategy monsters --every 1.5); expected="level won (goalReached)" ;;
    lose) strategy=(--strategy smallest --every 0.2); expected="level lost (outOfMana)" ;;
    *) fail "usage: replay_game.sh win|lose KEEP_FOLDER" ;;
esac

final=$("$TARBELL_TOOL" play "$level" --root "$bin" --seed $seed --dt $dt "${strategy[@]}" \
    --seconds 120 --stop-at-end --replay-out "$replay" | tail -n1)
case "$final" in
    *"\"$([ "$outcome" = win ] && echo won || echo lost)\":true"*) ;;
    *) fail "the headless game did not end as expected: $final" ;;
esac
# The step after the end; the program's frame k + 1 runs the level's step k.
end_time=$(echo "$final" | grep -oE '^\{"time":[0-9.]+' | cut -d: -f2)
end=$(awk -v t="$end_time" -v d=$dt 'BEGIN { printf "%d", t / d + 0.5 }')
[ "$end" -gt 10 ] || fail "no end time in: $final"
mid=$((end / 2))
last=$((end + 200)) # 20 s into the end: past the end sequence, the end window is up

mkdir -p "$keep"
start_shot="$keep/replay_${outcome}_start.png"
mid_shot="$keep/replay_${outcome}_mid.png"
end_shot="$keep/replay_${outcome}_end.png"
rm -f "$start_shot" "$mid_shot" "$end_shot"
export KESTO_MSGBOX_ANSWER=yes
start_game "replay_$outcome" -nofullscreen --play "$level" --seed $seed --fixed-dt $dt \
    --replay "$replay" --frames $last --screenshot-at "3:$start_shot" \
    --screenshot-at "$mid:$mid_shot" --screenshot "$end_shot"
wait_exit "$GAME_PID" 900 || fail "the replay did not end after $last frames" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
grep -qF 'Random seed 7' "$log" || fail "the seed was not used" "$log"
grep -qF 'screen "Game"' "$log" || fail "the game screen did not come" "$log"
grep -qF -- "$expected" "$log" || fail "the replayed game did not end with \"$expected\"" "$log"
# The same step as the headless game (a frame or two of loading may come
# between).
ended=$(frame_of "$log" "$expected")
[ "$ended" -ge "$end" ] && [ "$ended" -le $((end + 2)) ] ||
    fail "the replayed game ended at frame $ended, the headless one at step $end" "$log"
! grep -qiE 'error|exception' "$log" || fail "errors while replaying" "$log"

for shot in "$start_shot" "$mid_shot" "$end_shot"; do
    [ -s "$shot" ] || fail "no screenshot $shot" "$log"
done
# The field is drawn from the start: sky at the top, the game's backdrop.
"$E2E_PNG_CHECK" "$start_shot" "$E2E_DATA/replay_sky.txt" || fail "the start shows no sky" "$log"
# Shapes come, are removed and the end shows something else again.
! cmp -s "$start_shot" "$mid_shot" || fail "nothing moved between the start and mid-game"
! cmp -s "$mid_shot" "$end_shot" || fail "nothing changed between mid-game and the end"
# The end window (complete or failed) is up over the field, and was not
# before.
"$E2E_PNG_CHECK" "$end_shot" "$E2E_DATA/replay_window.txt" || fail "no end window at the end" "$log"
! "$E2E_PNG_CHECK" "$mid_shot" "$E2E_DATA/replay_window.txt" >/dev/null ||
    fail "an end window in mid-game" "$log"
exit 0
