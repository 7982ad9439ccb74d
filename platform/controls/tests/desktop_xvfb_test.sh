#!/bin/bash
# The desktop controls on a real display (run under with_xvfb.sh), through
# the SDL presenter: the real window shows the layer's own surface (also
# with the right-click menu open), a click on a heading reaches
# the program as LVN_COLUMNCLICK, a click ticks a check box, a right click
# opens the menu at the pointer and a click picks its item, the copy
# reaches the desktop's clipboard, and files dropped by a real
# drag-and-drop source arrive as one WM_DROPFILES.
#
#   desktop_xvfb_test.sh PROBE XDND_DROP
#
# KEEP_SHOTS=DIR keeps the screenshots there.
set -u
probe=$1
drop=$2
source "$(dirname "$0")/../../testing/probe_session.sh"

start_probe env SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=x11 PLAT_DISPLAY=sdl PLAT_ZOOM=1 \
    "$probe" "$work/surface.png"

click() {
    xdotool mousemove --sync --window "$wid" "$1" "$2" click "${3:-1}"
}

# The real window against the layer's surface, pixel for pixel; the window
# may still be mapping, so a few tries.
same_as_surface() {
    local diff=unknown
    for _ in $(seq 1 50); do
        import -window "$wid" "$work/$2" 2>/dev/null &&
            diff=$(compare -metric AE "$work/$2" "$work/$1" null: 2>&1)
        [ "$diff" = "0" ] && return 0
        sleep 0.1
    done
    fail "the screenshot $2 differs from the surface $1 in $diff pixels"
}

expect_match '^window (0x[0-9a-f]+)$'
wid=$(printf '%d' "${BASH_REMATCH[1]}")
declare -A heading
for c in 0 1 2 3; do
    expect_match "^heading $c ([0-9]+) ([0-9]+)$"
    heading[$c]="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
done
declare -A row box
for r in 0 1 2; do
    expect_match "^row $r ([0-9]+) ([0-9]+) box ([0-9]+) ([0-9]+)$"
    row[$r]="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
    box[$r]="${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
done
expect_line ready
timeout 10 xdotool search --sync --onlyvisible --pid "$PROBE_PID" >/dev/null 2>&1 ||
    timeout 10 xdotool search --sync --onlyvisible --name '.' >/dev/null ||
    fail "the window never became visible"

xdotool key s
expect_line saved
same_as_surface surface.png shot.png
size=$(identify -format '%wx%h' "$work/shot.png")
[ "$size" = "640x400" ] || fail "the window is $size, the dialog 640x400"

# A heading is a button.
click ${heading[2]}
expect_line "columnclick 2"

# A check box ticks by a click.
click ${box[1]}
expect_line "check 1 1"

# A right click opens the menu where the pointer is; a click picks.
read -r rx ry <<<"${row[2]}"
click "$rx" "$ry" 3
expect_line "rclick $rx $ry"
expect_match '^menu 32771 ([0-9]+) ([0-9]+)$'
show_installed="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
expect_match '^menu 32780 ([0-9]+) ([0-9]+)$'
copy="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
expect_line "menu open"
same_as_surface surface-menu.png shot-menu.png
click $show_installed
expect_line "picked 32771"

# Copy All Content through the menu, read back from the desktop's clipboard.
click "$rx" "$ry" 3
expect_line "menu open"
click $copy
expect_line "picked 32780"
expect_line copied
clip=$(timeout 5 xclip -o -selection clipboard | od -An -c | tr -s ' \n' ' ')
want=$(printf 'Module Name,Version,Size,Installed\r\nnet_rim_bb_browser,4.2.1.76,1048576,Yes\r\nMyTool,1.10,2048,Yes\r\nHelper,,10,No' |
    od -An -c | tr -s ' \n' ' ')
[ "$clip" = "$want" ] || fail "the clipboard holds [$clip]"

# Files dropped by a drag-and-drop source arrive in one message.
mkdir -p "$work/mods"
: >"$work/mods/a b.cod"
: >"$work/mods/c.cod"
"$drop" "$wid" 200 150 "$work/mods/a b.cod" "$work/mods/c.cod" || fail "the drop failed"
expect_line "drop $work/mods/a b.cod $work/mods/c.cod"

if [ -n "${KEEP_SHOTS:-}" ]; then
    cp "$work"/*.png "$KEEP_SHOTS"/
fi
xdotool key Escape
finish_probe
echo "desktop controls on the display: ok"
