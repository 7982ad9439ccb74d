#!/bin/bash
# A second start of the viewer while it runs brings the running viewer to
# the front, over the message box it has open, and ends at once; the
# first goes on.
#
#   one_instance_test.sh PROBE
set -u
probe=$1
source "$(dirname "$0")/../../platform/testing/probe_session.sh"
export PLAT_DISPLAY=headless PLAT_DEVICE_DIR="$work/device"

# The first start opens a box over its dialog, so that the dialog is not
# the active window when the second start comes.
start_probe env KALVON_PROBE_BOX=1 "$probe"
expect_line ready
expect_line "box open"

second=$(timeout 20 "$probe" 2>"$work/err2")
status=$?
[ "$status" -eq 255 ] || fail "the second start ended with $status"
[ -z "$second" ] || fail "the second start showed something: $second"
expect_line activated
kill -0 "$PROBE_PID" 2>/dev/null || fail "the first start is gone"
echo "one viewer at a time: ok"
