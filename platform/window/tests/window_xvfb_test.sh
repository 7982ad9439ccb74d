#!/bin/bash
# The window system on a real display (run under with_xvfb.sh): a window of
# the layer shows through the SDL presenter, a click made with xdotool
# arrives as a tap at the right device coordinates, and a screenshot of the
# display is the layer's own screen surface scaled by the zoom.
#
#   window_xvfb_test.sh PROBE
set -u
probe=$1
zoom=2
source "$(dirname "$0")/../../testing/probe_session.sh"

start_probe env SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=x11 PLAT_DISPLAY=sdl \
    PLAT_SCREEN=240x320 PLAT_ZOOM=$zoom "$probe" "$work/surface.png"

expect_match '^window (0x[0-9a-f]+)$'
wid=$(printf '%d' "${BASH_REMATCH[1]}")
expect_match '^ready$'
timeout 10 xdotool search --sync --onlyvisible --pid "$PROBE_PID" >/dev/null 2>&1 ||
    timeout 10 xdotool search --sync --onlyvisible --name '.' >/dev/null ||
    fail "the window never became visible"

# Desktop window pixels -> device pixels: divided by the zoom.
while read -r wx wy dx dy; do
    xdotool mousemove --sync --window "$wid" "$wx" "$wy" click 1
    expect_match "^tap $dx $dy\$"
done <<CLICKS
0 0 0 0
101 61 50 30
479 639 239 319
CLICKS

# The layer's surface, as the headless presenter would show it, against
# the real display.
xdotool key s
expect_match '^saved$'
expect_window_is_surface "$work/surface.png" 2 480x640 "the first paint"
xdotool key q
finish_probe
echo "window system on the display: ok"
