#!/bin/bash
# A won level is kept across a restart: on a fresh installation the level07
# win of the headless player is replayed in the program ("--play" of a
# catalogue level records its result), the program ends normally after the
# end window, and the saved profile then holds a best score for level 7 and
# level 8 unlocked; started again normally, the level map draws level 8's
# button open (green like level 1's, not the grey locked look).
#
# usage: progress_kept.sh KEEP_FOLDER (the map's screenshot stays there)
set -u
. "$(dirname "$0")/game_lib.sh"
keep=$1
bin=$(dirname "$TARBELL")
level="$bin/data/levels/level07.xml"
replay="$E2E_TMP/win.replay"
seed=7
dt=0.1
export XDG_DATA_HOME="$E2E_TMP/progress_home" KESTO_MSGBOX_ANSWER=yes
mkdir -p "$XDG_DATA_HOME"

final=$("$TARBELL_TOOL" play "$level" --root "$bin" --seed $seed --dt $dt --strategy monsters \
    --every 1.5 --seconds 120 --stop-at-end --replay-out "$replay" | tail -n1)
case "$final" in
    *'"won":true'*) ;;
    *) fail "the headless game was not won: $final" ;;
esac
end_time=$(echo "$final" | grep -oE '^\{"time":[0-9.]+' | cut -d: -f2)
end=$(awk -v t="$end_time" -v d=$dt 'BEGIN { printf "%d", t / d + 0.5 }')
[ "$end" -gt 10 ] || fail "no end time in: $final"

# 15 s past the end: the end sequence (the end label, a bonus for each
# living monster, the sweep of the field) has reported the result and the
# end window is open by then.
log="$E2E_TMP/progress_win.log"
start_game progress_win -nofullscreen --play "$level" --seed $seed --fixed-dt $dt \
    --replay "$replay" --frames $((end + 150))
wait_exit "$GAME_PID" 900 || fail "the replay did not end" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
grep -qF 'level won (goalReached)' "$log" || fail "the replayed game was not won" "$log"

# Level entries are [locked, bestScore] in catalogue order: level 7 is the
# seventh of the first profile's list.
profiles=$("$TARBELL_TOOL" profiles --root "$bin") || fail "tarbell-tool profiles failed: $profiles"
read -r best7 locked8 < <(python3 -c '
import json, sys
data = json.loads(sys.argv[1])
levels = data["profiles"][data["current"]]["levels"]
print(levels[6][1], str(levels[7][0]).lower())
' "$profiles") || fail "no level entries in: $profiles"
awk -v s="$best7" 'BEGIN { exit !(s > 0) }' || fail "level 7's best score is $best7: $profiles"
[ "$locked8" = false ] || fail "level 8 is still locked: $profiles"

# Started again as a player would: Play, then the level map.
log="$E2E_TMP/progress_map.log"
mkdir -p "$keep"
shot="$keep/progress_map.png"
rm -f "$shot"
start_game progress_map -nofullscreen --screenshot "$shot"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
click_until "$log" 'screen "MainMenu"' "$W" 980 740 || fail "the menu did not come" "$log"
sleep 2
xdotool mousemove --window "$W" 372 404
sleep 0.4
xdotool click 1
wait_log "$log" 'screen "LevelSelect"' || fail "Play did not open the level map" "$log"
# Away from the buttons, so none is drawn hovered; time for the map's
# buttons to settle on a loaded machine.
xdotool mousemove --window "$W" 1000 20
sleep 4
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
wait_exit "$GAME_PID" 60 || fail "the close did not end the game" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
[ -s "$shot" ] || fail "no screenshot of the level map" "$log"
"$E2E_PNG_CHECK" "$shot" "$E2E_DATA/progress_map.txt" ||
    fail "level 8 is not drawn open on the map ($shot)" "$log"
! grep -qiE 'runtime error|exception' "$log" || fail "errors in the log" "$log"
exit 0
