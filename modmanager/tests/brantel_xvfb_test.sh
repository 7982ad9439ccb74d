#!/bin/bash
# The module manager on a real display (run under with_xvfb.sh), through the
# SDL presenter, against the tool stand-in with a simulated handheld of the
# test's own:
# - the window is the dialog at its template's size, and the screenshot of
#   it is the layer's own screen to the pixel, with the rows listed and with
#   the right-click menu open;
# - a click on Synchronize (the warning answered with Enter) lists the
#   handheld; a click on a row's check box ticks it; a click on the "Size"
#   heading sorts by size;
# - a right click opens the menu with the filters' marks, and a click on
#   "Check All" ticks every row; "Copy All Content" puts the list on the
#   desktop's clipboard, read back with xclip;
# - files dropped on the window by a drag-and-drop source arrive as rows.
# BRANTEL_XVFB_SHOTS names a folder that keeps the screenshots.
#
#   brantel_xvfb_test.sh PROBE XDND_DROP
set -u
probe=$1
drop=$2
source "$(dirname "$0")/../../platform/testing/probe_session.sh"
export PLAT_DEVICE_DIR="$work/device"
export JAVALOADER_SIM_DIR="$work/handheld"
unset JAVALOADER_SIM_FAULT PLAT_SCREEN
mkdir -p "$JAVALOADER_SIM_DIR" "$work/files"

# Saves the layer's surface (by key S, unless the probe saves it by itself:
# $2 "saved") and the real window, and fails unless they are equal; keeps
# the shot under the name given.
compare_with_surface() {
    [ "${2:-}" = saved ] || xdotool key --window "$wid" s
    expect_line saved
    expect_window_is_surface "$work/surface.png" 1 714x515 "$1"
    if [ -n "${BRANTEL_XVFB_SHOTS:-}" ]; then
        mkdir -p "$BRANTEL_XVFB_SHOTS"
        cp "$work/shot.png" "$BRANTEL_XVFB_SHOTS/brantel_$1.png"
    fi
}

# The centre of a geometry item ("button 1006", "heading 2", "check 0")
# into x and y.
locate() {
    [[ $geometry =~ $1\ ([0-9]+)\ ([0-9]+) ]] || fail "no $1 in $geometry"
    x=${BASH_REMATCH[1]}
    y=${BASH_REMATCH[2]}
}
measure() {
    xdotool key --window "$wid" g
    expect_match '^geometry '
    geometry=$got
}
click() {
    xdotool mousemove --sync --window "$wid" "$1" "$2" click "${3:-1}"
}
expect_rows() {
    xdotool key --window "$wid" l
    expect_line "rows $1"
}
# Clicks the open menu's item of command $1.
pick() {
    [[ $menu =~ \ ([0-9]+)\ ([0-9]+)\ $1( |$) ]] || fail "no item $1 in $menu"
    click "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
}

start_probe env SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=x11 PLAT_DISPLAY=sdl \
    BRANTEL_PROBE_IMAGE="$work/surface.png" "$probe"
expect_match '^window (0x[0-9a-f]+)$'
wid=$(printf '%d' "${BASH_REMATCH[1]}")
expect_line ready
timeout 10 xdotool search --sync --onlyvisible --pid "$PROBE_PID" >/dev/null 2>&1 ||
    fail "the window never became visible"
compare_with_surface empty

measure
locate "button 1006"
click "$x" "$y"
expect_match '^box The popup window will not return'
xdotool key --window "$wid" Return
expect_rows "2 sudoku:0 worldclock:0"
compare_with_surface listed

measure
locate "check 1"
click "$x" "$y"
expect_rows "2 sudoku:0 worldclock:1"
locate "heading 2"
click "$x" "$y"
expect_rows "2 worldclock:1 sudoku:0"

locate "check 1"
click $((x + 200)) "$y" 3
expect_match '^menu '
menu=$got
expect_line "marks 1 1 0"
compare_with_surface menu saved
pick 32773
expect_rows "2 worldclock:1 sudoku:1"

click $((x + 200)) "$y" 3
expect_match '^menu '
menu=$got
pick 32780
expect_match '^box Copy all content to clipboard successfully'
clip=$(timeout 2 xclip -o -selection clipboard | od -An -c | tr -s ' \n' ' ')
want=$(printf 'Module Name,Version,Size,Installed\r\nworldclock,1.2.0,40960,Yes\r\nsudoku,2.0.1,81920,Yes' |
    od -An -c | tr -s ' \n' ' ')
[ "$clip" = "$want" ] || fail "the clipboard holds $clip"
xdotool key --window "$wid" Return

head -c 3000 /dev/zero >"$work/files/dropped app.cod"
echo notes >"$work/files/notes.txt"
"$drop" "$wid" 300 200 "$work/files/dropped app.cod" "$work/files/notes.txt" ||
    fail "the drop did not go through"
expect_rows "3 dropped app:0 sudoku:0 worldclock:0"
compare_with_surface dropped

xdotool key --window "$wid" q
finish_probe
echo "module manager on a real display: ok"
