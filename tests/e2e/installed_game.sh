#!/bin/bash
# An installed copy: "cmake --install" of the build folder, staged with
# DESTDIR the way a package is made, lays out the program, its packed data,
# the menu entry and the icons below the prefix; the installed program,
# started from an empty folder elsewhere, finds its data from its own
# place (not from the prefix it was installed for) and draws the main menu
# with its pictures.
# The menu's picture is kept as KEEP_FOLDER/installed_menu.png for a look.
#
# usage: installed_game.sh BUILD_FOLDER KEEP_FOLDER
set -u
build=$1
keep=$2
stage="$E2E_TMP/stage with space"
prefix="$stage/opt/tarbell"
mkdir -p "$keep"
shot="$keep/installed_menu.png"
rm -f "$shot"

DESTDIR="$stage" "${CMAKE:-cmake}" --install "$build" --prefix /opt/tarbell >"$E2E_TMP/install.log" 2>&1 ||
    { tail -n 30 "$E2E_TMP/install.log"; echo "FAIL: cmake --install failed"; exit 1; }

# The game under test is the installed one; the build folder's is left alone.
TARBELL="$prefix/bin/tarbell"
. "$(dirname "$0")/game_lib.sh"

# --- The layout ---------------------------------------------------------------
[ -x "$TARBELL" ] || fail "no program at bin/tarbell" "$E2E_TMP/install.log"
for file in share/tarbell/data.pak share/applications/tarbell.desktop \
    share/icons/hicolor/48x48/apps/tarbell.png share/icons/hicolor/128x128/apps/tarbell.png \
    share/icons/hicolor/256x256/apps/tarbell.png share/icons/hicolor/scalable/apps/tarbell.svg; do
    [ -s "$prefix/$file" ] || fail "$file is missing or empty" "$E2E_TMP/install.log"
done
# The data is packed: no loose copy that the program could read instead.
[ ! -e "$prefix/bin/data" ] && [ ! -e "$prefix/share/tarbell/data" ] ||
    fail "a loose data folder was installed"
# Members are named as the game asks for them, fonts included.
for member in data/strings.xml data/tarbell.game data/fonts/dejavusans.ttf; do
    unzip -l "$prefix/share/tarbell/data.pak" | grep -qE " $member\$" ||
        fail "data.pak has no member $member"
done
desktop-file-validate "$prefix/share/applications/tarbell.desktop" ||
    fail "the desktop entry is not valid"
grep -qx 'Exec=tarbell' "$prefix/share/applications/tarbell.desktop" &&
    grep -qx 'Icon=tarbell' "$prefix/share/applications/tarbell.desktop" ||
    fail "the desktop entry does not start tarbell with its icon"
# The entry names the window's class, so the desktop shows the icon for it.
class=$(grep -m1 '^StartupWMClass=' "$prefix/share/applications/tarbell.desktop" | cut -d= -f2)
# Each icon is a PNG of the size its folder names.
for size in 32 48 64 128 256; do
    info=$(file "$prefix/share/icons/hicolor/${size}x$size/apps/tarbell.png")
    [[ "$info" == *"PNG image data, $size x $size,"* ]] || fail "icon ${size}x$size: $info"
done

# --- The installed program, started elsewhere -----------------------------------
elsewhere="$E2E_TMP/elsewhere"
mkdir -p "$elsewhere"
cd "$elsewhere" || fail "cannot enter $elsewhere"
export KESTO_MSGBOX_ANSWER=yes
log="$E2E_TMP/installed.log"
start_game installed -nofullscreen --screenshot "$shot"
wait_log "$log" "Data folder: $prefix/share/tarbell/" || fail "the data folder was not found" "$log"
W=$(game_window)
[ -n "$W" ] || fail "no window titled Tarbell" "$log"
click_until "$log" 'screen "MainMenu"' "$W" 980 740 || fail "the main menu did not come" "$log"
xprop -id "$W" WM_CLASS | grep -qF "\"$class\"" ||
    fail "the window's class is not \"$class\": $(xprop -id "$W" WM_CLASS)"
# The pointer away from every button, the menu's entrance played out.
xdotool mousemove --window "$W" 980 740
sleep 3
"$E2E_CLOSE_WINDOW" "$W" || fail "could not send the close request"
wait_exit "$GAME_PID" 120 || fail "the game did not end" "$log"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS" "$log"
! grep -qiE 'not found|cannot (open|read)' "$log" || fail "a file was missing" "$log"
[ -s "$shot" ] || fail "no picture of the menu was written" "$log"
"$E2E_PNG_CHECK" "$shot" "$E2E_GAME_DATA/installed_menu.expected" ||
    fail "the picture does not show the main menu (kept as $shot)"
# Nothing was written into the folder the game was started from.
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into its working folder: $(ls -A "$elsewhere")"
echo "installed under $prefix; menu picture $shot"
