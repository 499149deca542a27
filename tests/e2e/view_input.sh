#!/bin/bash
# A click and a key sent to the window arrive as the named input events, and
# the window's close request ends the tool with status 0 after it wrote the
# last frame.
set -u
out="$E2E_TMP/out"
"$TARBELL_TOOL" view pixels --root "$E2E_DATA" --size 160x120 --print-input \
    --screenshot "$E2E_TMP/closed.png" >"$out" 2>"$E2E_TMP/log" &
VIEW_PID=$!
trap 'kill "$VIEW_PID" 2>/dev/null' EXIT

fail() { echo "$1"; echo "--- stdout:"; cat "$out"; echo "--- log:"; tail -n 20 "$E2E_TMP/log"; exit 1; }

# Waits up to 20 s for a line of the output.
wait_for() {
    for _ in $(seq 200); do
        grep -qF -- "$1" "$out" && return 0
        kill -0 "$VIEW_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

W=$(timeout 20 xdotool search --sync --onlyvisible --name '^tarbell-tool view$' | head -n1)
[ -n "$W" ] || fail "the window did not appear"

# Without a window manager the keyboard follows the pointer: keep it over
# the window.
xdotool mousemove --window "$W" 30 40 click 1
wait_for 'input device=Mouse kind=0 control="Left Button"' || fail "the click did not arrive"
xdotool key --window "$W" BackSpace
wait_for 'input device=Keyboard kind=0 control="BackSpace"' || fail "the key did not arrive"

"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
for _ in $(seq 200); do
    kill -0 "$VIEW_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$VIEW_PID" 2>/dev/null && fail "the close request did not end the tool"
wait "$VIEW_PID"
status=$?
trap - EXIT
[ "$status" = 0 ] || fail "exit status $status after the close request"

# Press before release, each exactly once, in the stable text form.
expected='input device=Mouse kind=1 control="Left Button" value=0 text=""
input device=Mouse kind=0 control="Left Button" value=0 text=""
input device=Keyboard kind=1 control="BackSpace" value=0 text=""
input device=Keyboard kind=0 control="BackSpace" value=0 text=""'
got=$(grep -E 'control="(Left Button|BackSpace)"' "$out")
[ "$got" = "$expected" ] || fail "unexpected events:
$got"
# BackSpace also types its control character.
grep -qF 'input device=Keyboard kind=2 control="" value=0 text="\u0008"' "$out" ||
    fail "no character event for BackSpace"

"$E2E_PNG_CHECK" "$E2E_TMP/closed.png" "$E2E_DATA/pixels.expected"
