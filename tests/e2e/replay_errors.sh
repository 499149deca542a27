#!/bin/bash
# Wrong testers' options end the program with a clear error and a non-zero
# status, never a crash: a damaged replay file or a bad option is refused
# before anything starts (status 2, the file and line named), and a level
# file given to --play that is missing or broken ends the game with the
# loader's error (status 1, the file and what is wrong in it named).
set -u
. "$(dirname "$0")/game_lib.sh"
bin=$(dirname "$TARBELL")

# expect NAME STATUS TEXT ARGS...: runs the game and checks its status and
# that TEXT is on its error output.
expect() {
    local name=$1 status=$2 text=$3
    shift 3
    local err="$E2E_TMP/$name.err"
    timeout 300 "$TARBELL" -nofullscreen "$@" >"$E2E_TMP/$name.out" 2>"$err"
    local got=$?
    [ "$got" = "$status" ] || fail "$name: exit status $got, expected $status" "$err"
    grep -qF -- "$text" "$err" || fail "$name: \"$text\" is not on stderr" "$err"
}

printf 'tarbell-replay 1\n3 move 10 20\n2 press left\n' >"$E2E_TMP/backwards.replay"
expect backwards 2 "$E2E_TMP/backwards.replay: line 3: frame 2 comes after frame 3" \
    --replay "$E2E_TMP/backwards.replay"
printf 'tarbell-replay 1\n3 move 10\n' >"$E2E_TMP/cut.replay"
expect cut 2 "$E2E_TMP/cut.replay: line 2: \"move\" wants 2 field(s)" --replay "$E2E_TMP/cut.replay"
expect noreplay 2 "$E2E_TMP/none.replay: cannot read the file" --replay "$E2E_TMP/none.replay"
expect badseed 2 "--seed wants a whole number 0-4294967295, not \"x\"" --seed x
expect baddt 2 "--fixed-dt wants seconds above 0 and at most 1" --fixed-dt 0
expect badshot 2 "--screenshot-at wants FRAME:FILE.png" --screenshot-at 12

expect nolevel 1 "Resource: $E2E_TMP/none.xml" --play "$E2E_TMP/none.xml" --frames 5
head -c 300 "$(dirname "$TARBELL")/data/levels/level01.xml" >"$E2E_TMP/Broken Level.xml"
expect brokenlevel 1 "Resource: $E2E_TMP/Broken Level.xml" --play "$E2E_TMP/Broken Level.xml" --frames 5

# A good file with capitals and spaces in its path plays.
cp "$bin/data/levels/level01.xml" "$E2E_TMP/My Level.xml"
timeout 300 "$TARBELL" -nofullscreen --play "$E2E_TMP/My Level.xml" --frames 5 \
    >"$E2E_TMP/good.out" 2>&1 || fail "a level file outside the data did not play" "$E2E_TMP/good.out"
grep -qF 'screen "Game"' "$E2E_TMP/good.out" || fail "the game screen did not come" "$E2E_TMP/good.out"
exit 0
