#!/bin/bash
# The settings dialog on a real display (run under with_xvfb.sh), through
# the SDL presenter, three runs of the probe over one device folder:
# - at 240 x 320 (zoom 2) with in values: the screenshot of the desktop
#   window is the layer's own screen scaled by the zoom, to the pixel, the
#   fields show the in values; new values typed and a channel picked by
#   clicks, the server saved with Add (its box answered with Enter), OK;
# - at 480 x 640 (zoom 1): the drop-downs offer what the first run
#   confirmed and saved; picking the saved server fills the fields; its
#   deletion and the close button;
# - again: the deletion was stored, the value lists were kept.
# SET_XVFB_SHOTS names a folder that keeps the screenshots.
#
#   set_dialog_xvfb_test.sh PROBE
set -u
probe=$1
source "$(dirname "$0")/../../platform/testing/probe_session.sh"
export PLAT_DEVICE_DIR="$work/device" PLAT_LOCALE=0x0409
display_env=(env SDL_RENDER_DRIVER=software SDL_VIDEODRIVER=x11 PLAT_DISPLAY=sdl
    SET_PROBE_IMAGE="$work/surface.png")

declare -A at open rows items
zoom=1
wid=
screen=

# The probe's start: its window, then where its controls are.
start() {
    screen=$1 zoom=$2
    start_probe "${display_env[@]}" PLAT_SCREEN="$screen" PLAT_ZOOM="$zoom" SET_PROBE_IN="$3" \
        "$probe"
    expect_match '^window (0x[0-9a-f]+)$'
    wid=$(printf '%d' "${BASH_REMATCH[1]}")
    expect_line ready
    local line id rest
    while IFS= read -r -t 10 -u 4 line; do
        echo "$line" >>"$work/log"
        read -r kind id rest <<<"$line"
        case $kind in
            at) at[$id]=$rest ;;
            open) open[$id]=$rest ;;
            rows) rows[$id]=$rest ;;
            items) items[$id]=${line#items "$id" } ;;
        esac
        [ "$kind $id" = "at 246" ] && break
    done
    timeout 10 xdotool search --sync --onlyvisible --pid "$PROBE_PID" >/dev/null 2>&1 ||
        fail "the window never became visible"
}

# Device pixels -> desktop window pixels.
click() {
    xdotool mousemove --sync --window "$wid" $(($1 * zoom)) $(($2 * zoom)) click 1
}
click_at() {
    # shellcheck disable=SC2086
    click ${at[$1]}
}
# Opens a combo box's list and clicks its row k.
pick() {
    local top height
    # shellcheck disable=SC2086
    click ${open[$1]}
    read -r top height <<<"${rows[$1]}"
    click $((${at[$1]%% *} + 4)) $((top + $2 * height + height / 2))
}
retype() {
    click_at "$1"
    xdotool key End
    xdotool key --repeat 40 --delay 0 BackSpace
    xdotool type --delay 0 "$2"
}
expect_items() {
    [ "${items[$1]}" = "$2" ] || fail "the items of $1 are [${items[$1]}], not [$2]"
}

# The screenshot of the window is the layer's surface scaled by the zoom.
shot() {
    xdotool key Next
    expect_line saved
    local w=${screen%x*} h=${screen#*x}
    expect_window_is_surface "$work/surface.png" "$zoom" "$((w * zoom))x$((h * zoom))" "$1"
    if [ -n "${SET_XVFB_SHOTS:-}" ]; then
        mkdir -p "$SET_XVFB_SHOTS"
        cp "$work/shot.png" "$SET_XVFB_SHOTS/$1.png"
    fi
}

start 240x320 2 '10.0.0.5|8000|admin|secret|3'
expect_items 237 ''
expect_items 242 "$(seq -s '|' 1 32)"
shot settings_240x320_in_values
xdotool key Prior
expect_line 'fields 10.0.0.5|8000|admin|6|4'
retype 238 cam.example
retype 239 554
retype 240 viewer
retype 241 pw
pick 242 2
xdotool key Prior
expect_line 'fields cam.example|554|viewer|2|3'
click_at 245
expect_line 'box The server was saved.'
xdotool key Return
shot settings_240x320_typed
click_at 244
expect_line 'result 1'
expect_line 'out cam.example|554|viewer|2|2'
finish_probe
echo "first run at 240x320: ok"

start 480x640 1 '||||0'
expect_items 237 'cam.example:554'
expect_items 238 'cam.example'
expect_items 239 '554'
expect_items 240 'viewer'
shot settings_480x640_offered
pick 237 0
xdotool key Prior
expect_line 'fields cam.example|554|viewer|2|3'
# shellcheck disable=SC2086
click ${open[238]}
shot settings_480x640_server_list
click 470 630 # off the list: it closes, nothing picked
xdotool key Prior
expect_line 'fields cam.example|554|viewer|2|3'
click_at 246
xdotool key Prior
expect_line 'fields |||0|1'
click_at 201
expect_line 'result 2'
finish_probe
echo "second run at 480x640: ok"

start 480x640 1 '||||0'
expect_items 237 ''
expect_items 238 'cam.example'
expect_items 240 'viewer'
xdotool key Escape
expect_line 'result 2'
finish_probe
echo "settings dialog on the display: ok"
