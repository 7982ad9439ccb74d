#!/bin/bash
# Controls on a real display (run under with_xvfb.sh): a combo box opened
# and an item picked by clicks, and text typed into an edit field by
# xdotool, through the SDL presenter.
#
#   control_xvfb_test.sh PROBE
set -u
probe=$1
zoom=2
source "$(dirname "$0")/../../testing/probe_session.sh"

start_probe env SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=x11 PLAT_DISPLAY=sdl \
    PLAT_SCREEN=240x320 PLAT_ZOOM=$zoom "$probe"

# Device pixels -> desktop window pixels.
click() {
    xdotool mousemove --sync --window "$wid" $(($1 * zoom)) $(($2 * zoom)) click 1
}

expect_match '^window (0x[0-9a-f]+)$'
wid=$(printf '%d' "${BASH_REMATCH[1]}")
expect_match '^combo ([0-9]+) ([0-9]+) row ([0-9]+) top ([0-9]+)$'
combo_x=${BASH_REMATCH[1]} combo_y=${BASH_REMATCH[2]} row=${BASH_REMATCH[3]} top=${BASH_REMATCH[4]}
expect_match '^edit ([0-9]+) ([0-9]+)$'
edit_x=${BASH_REMATCH[1]} edit_y=${BASH_REMATCH[2]}
expect_match '^ready$'
timeout 10 xdotool search --sync --onlyvisible --pid "$PROBE_PID" >/dev/null 2>&1 ||
    timeout 10 xdotool search --sync --onlyvisible --name '.' >/dev/null ||
    fail "the window never became visible"

# Open the list and pick its third item.
click "$combo_x" "$combo_y"
expect_match '^dropped 1$'
click 60 $((top + 2 * row + row / 2))
expect_match '^selchange 2 Channel 3$'
expect_match '^dropped 0$'

# Open it again and close it with a click elsewhere: nothing is picked.
click "$combo_x" "$combo_y"
expect_match '^dropped 1$'
click 230 300
expect_match '^dropped 0$'

# Type into the edit field; Enter makes the probe say what it holds.
click "$edit_x" "$edit_y"
xdotool type --delay 0 'hellox'
xdotool key BackSpace
xdotool key Return
expect_match '^edit hello$'
picks=$(grep -c '^selchange' "$work/log")
[ "$picks" -eq 1 ] || fail "$picks picks reported, one made"

xdotool key Escape
finish_probe
echo "controls on the display: ok"
