#!/bin/bash
# Runs a command on a private X display: starts one Xvfb (the display
# number chosen by the server itself, so parallel tests never race for one),
# exports DISPLAY, runs the command and stops the server again. Exits with
# the command's status.
#
#   with_xvfb.sh COMMAND [ARGS...]
#
# XVFB_SCREEN sets the screen (default 1400x1400x24: room for a 480 x 640
# device screen at zoom 2).
set -u
if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

displayfile=$(mktemp)
XPID=
cleanup() {
    if [ -n "$XPID" ]; then
        kill "$XPID" 2>/dev/null || true
        wait "$XPID" 2>/dev/null || true
    fi
    rm -f "$displayfile"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# -noreset: without it the server resets when its last client leaves, and
# pointer moves made before the program connects are lost.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1400x1400x24}" -nolisten tcp -noreset \
    3>"$displayfile" 2>/dev/null &
XPID=$!

# The server writes its display number once it accepts clients.
for _ in $(seq 1 200); do
    [ -s "$displayfile" ] && break
    kill -0 "$XPID" 2>/dev/null || break
    sleep 0.05
done
number=$(head -n 1 "$displayfile" | tr -d '[:space:]')
if [ -z "$number" ]; then
    echo "with_xvfb: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$number"

"$@"
exit $?
