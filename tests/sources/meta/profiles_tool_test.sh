#!/usr/bin/env bash
# tarbell-tool profiles on a scratch profile folder: a fresh start, creating
# up to five, deleting with renumbered files, selecting, a damaged file.
# Usage: profiles_tool_test.sh TOOL SOURCE_DIR
set -euo pipefail
tool=$1 root=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home
folder="$home/velloran entertainment/tarbell"

run() { "$tool" profiles --root "$root" "$@"; }
field() { python3 -c "import json,sys; d=json.load(sys.stdin); print($1)"; }

# A fresh start: one profile "Player", saved with its settings.
out=$(run)
[ "$(field 'd["current"], [p["name"] for p in d["profiles"]]' <<<"$out")" = "0 ['Player']" ]
[ "$(field 'len(d["profiles"][0]["achievements"]), d["profiles"][0]["achievements"][9]' <<<"$out")" = \
  "32 {'name': 'GlobalWarming', 'unlocked': False, 'goal': 100}" ]
[ "$(field 'd["profiles"][0]["levels"][:4]' <<<"$out")" = "[[False, 0], [False, 0], [False, 0], [True, 0]]" ]
[ "$(od -An -tx1 "$folder/settings.dat" | tr -d ' ')" = "00000000" ]

for name in Ann Bo Cy Di; do run create "$name" >/dev/null; done
set +e; out=$(run create Eve 2>/dev/null); rc=$?; set -e
[ $rc -eq 1 ]
[ "$(field 'd["current"], len(d["profiles"])' <<<"$out")" = "4 5" ]
set +e; run create Ann >/dev/null 2>&1; rc=$?; run create 'no way' >/dev/null 2>&1; rc2=$?; set -e
[ $rc -eq 1 ] && [ $rc2 -eq 2 ]

# Deleting the second renumbers the files on disk.
out=$(run delete 1)
[ "$(field '[p["name"] for p in d["profiles"]]' <<<"$out")" = "['Player', 'Bo', 'Cy', 'Di']" ]
[ "$(cd "$folder" && ls)" = "$(printf 'profile0.dat\nprofile1.dat\nprofile2.dat\nprofile3.dat\nsettings.dat')" ]

out=$(run select 2)
[ "$(field 'd["current"], d["profiles"][2]["filePath"].endswith("/profile2.dat")' <<<"$out")" = "2 True" ]
[ "$(run | field 'd["current"]')" = "2" ]

# A damaged file loads with defaults; the others are untouched.
printf '\x02\x00\x00\x00v3\xff\xff\xff' >"$folder/profile1.dat"
out=$(run)
[ "$(field '[p["name"] for p in d["profiles"]]' <<<"$out")" = "['Player', 'Player', 'Cy', 'Di']" ]
echo "profiles tool: ok"
