#!/bin/bash
# The SDL presenter on a real X display (run under with_xvfb.sh): clicks
# made with xdotool arrive as taps at device coordinates, keys and typed
# text arrive, and a screenshot of the window is the probe's pattern
# scaled by the zoom, pixel for pixel.
#
#   sdl_presenter_test_xvfb.sh PROBE
set -u
probe=$1
zoom=2
source "$(dirname "$0")/../../testing/probe_session.sh"

start_probe env SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=x11 "$probe" "$zoom" "$work/pattern.ppm"

expect_match '^window (0x[0-9a-f]+)$'
wid=$(printf '%d' "${BASH_REMATCH[1]}")
expect_line "ready"
# Clicks go to whatever is under the pointer: wait until the window maps.
timeout 10 xdotool search --sync --onlyvisible --name '^presenter probe$' >/dev/null ||
    fail "the window never became visible"

# Window pixels -> device pixels: divided by the zoom, rounding down.
while read -r wx wy dx dy; do
    xdotool mousemove --sync --window "$wid" "$wx" "$wy" click 1
    expect_line "tap down $dx $dy"
    expect_line "tap up $dx $dy"
done <<CLICKS
0 0 0 0
31 45 15 22
199 141 99 70
239 159 119 79
CLICKS

# A drag: moves while pressed arrive as tap moves.
xdotool mousemove --sync --window "$wid" 20 21 mousedown 1 \
    mousemove --sync --window "$wid" 61 40 mouseup 1
expect_line "tap down 10 10"
expect_line "tap move 30 20"
expect_line "tap up 30 20"

# The right button, a move with no button held, and the wheel (button 4
# turns it away from the user, 5 towards).
xdotool mousemove --sync --window "$wid" 81 61 click 3
expect_line "pointer 40 30"
expect_line "right down 40 30"
expect_line "right up 40 30"
xdotool mousemove --sync --window "$wid" 101 41 click 4
expect_line "wheel 50 20 120"
xdotool click 5
expect_line "wheel 50 20 -120"

xdotool key Return
expect_line "key 13"
xdotool key F9
expect_line "rotate"
xdotool type --delay 0 'k'
expect_line "key 75"
expect_line "text k"

xdotool key c
expect_line "clipboard"
# CR LF survives; the text is there while the program runs.
clip=$(timeout 5 xclip -o -selection clipboard | od -An -tx1 | tr -d ' \n')
[ "$clip" = "6669727374206c696e650d0a7365636f6e64" ] || fail "clipboard holds $clip"
xdotool key t
expect_line "title"
title=$(xdotool getwindowname "$wid")
[ "$title" = "Brantel 中" ] || fail "title is [$title]"

# The window may still be mapping when the probe is ready; the presenter
# shows the picture again on exposure, so give it a few tries.
convert "$work/pattern.ppm" -sample "$((zoom * 100))%" "$work/expected.png" || fail "convert"
diff=unknown
for _ in $(seq 1 50); do
    import -window "$wid" "$work/shot.png" 2>/dev/null &&
        diff=$(compare -metric AE "$work/shot.png" "$work/expected.png" null: 2>&1)
    [ "$diff" = "0" ] && break
    sleep 0.1
done
[ "$diff" = "0" ] || fail "screenshot differs from the pattern in $diff pixels"
size=$(identify -format '%wx%h' "$work/shot.png")
[ "$size" = "240x160" ] || fail "window is $size"

xdotool key Escape
expect_line "key 27"
finish_probe
echo "ok"
