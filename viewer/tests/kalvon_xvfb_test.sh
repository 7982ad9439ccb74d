#!/bin/bash
# The viewer on a real display (run under with_xvfb.sh), through the SDL
# presenter at 240 x 320 (zoom 2) and 480 x 640 (zoom 1):
# - the program itself starts, a second start gives way to it at once, and
#   Escape ends it without touching config.txt;
# - the probe (the same dialog, telling what happens to it) shows every
#   control exactly as the layer drew it: the screenshot of the desktop
#   window is the layer's own screen scaled by the zoom, to the pixel;
# - a click on a control arrives at the dialog as that control's command.
# KALVON_XVFB_SHOTS names a folder that keeps the screenshots.
#
# Keys go as a person's would, to the window with the focus (with no window
# manager SDL gives its window the focus). `xdotool key --window` must not
# be used: it presses through the server while the window has the focus and
# releases by a sent event once it has not, so a program that ends on the
# press leaves the key held down on the server, and the next program on
# the display never gets that key.
#
#   kalvon_xvfb_test.sh KALVON PROBE
set -u
kalvon=$1
probe=$2
source "$(dirname "$0")/../../platform/testing/probe_session.sh"
export PLAT_DEVICE_DIR="$work/device"
display_env=(env SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=x11 PLAT_DISPLAY=sdl)

config="$(dirname "$kalvon")/config.txt"
before=$(sha256sum "$config")
start_probe "${display_env[@]}" PLAT_SCREEN=240x320 PLAT_ZOOM=2 "$kalvon"
expect_match '^window (0x[0-9a-f]+)$'
wid=$(printf '%d' "${BASH_REMATCH[1]}")
second=$(PLAT_DISPLAY=headless timeout 20 "$kalvon" 2>"$work/err2")
status=$?
[ "$status" -eq 255 ] || fail "the second start of the viewer ended with $status"
[ -z "$second" ] || fail "the second start showed something: $second"
kill -0 "$PROBE_PID" 2>/dev/null || fail "the first viewer is gone"
timeout 10 xdotool search --sync --onlyvisible --pid "$PROBE_PID" >/dev/null 2>&1 ||
    fail "the viewer's window never became visible"
xdotool key Escape
finish_probe
[ "$(sha256sum "$config")" = "$before" ] || fail "config.txt changed"

# screen zoom, then device points to click with the command each sends:
# channel 2 (upper row, right column of the channel grid) and Play.
while read -r screen zoom clicks; do
    start_probe "${display_env[@]}" PLAT_SCREEN="$screen" PLAT_ZOOM="$zoom" \
        KALVON_PROBE_IMAGE="$work/surface.png" "$probe"
    expect_match '^window (0x[0-9a-f]+)$'
    wid=$(printf '%d' "${BASH_REMATCH[1]}")
    expect_line ready
    timeout 10 xdotool search --sync --onlyvisible --pid "$PROBE_PID" >/dev/null 2>&1 ||
        fail "the window never became visible"
    xdotool key s
    expect_line saved
    w=${screen%x*}
    h=${screen#*x}
    expect_window_is_surface "$work/surface.png" "$zoom" "$((w * zoom))x$((h * zoom))" "at $screen"
    if [ -n "${KALVON_XVFB_SHOTS:-}" ]; then
        mkdir -p "$KALVON_XVFB_SHOTS"
        cp "$work/shot.png" "$KALVON_XVFB_SHOTS/kalvon_$screen.png"
    fi
    for click in $clicks; do
        IFS=: read -r x y id <<<"$click"
        xdotool mousemove --sync --window "$wid" $((x * zoom)) $((y * zoom)) click 1
        expect_line "command $id"
    done
    xdotool key Escape
    finish_probe
    echo "viewer at $screen: ok"
done <<RUNS
240x320 2 222:229:1220 19:300:203
480x640 1 444:458:1220 39:600:203
RUNS
