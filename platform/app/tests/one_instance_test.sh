#!/bin/bash
# The one-instance rule between two processes of one program: while the
# first runs its dialog, a second start of the same executable ends with
# -1 before its InitInstance; the first goes on and ends normally.
#
#   one_instance_test.sh PROBE
set -u
probe=$1
work=$(mktemp -d)
FIRST=
cleanup() {
    if [ -n "$FIRST" ]; then
        kill "$FIRST" 2>/dev/null || true
        wait "$FIRST" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

export PLAT_DISPLAY=headless INSTANCE_PROBE_STOP="$work/stop"
mkfifo "$work/out"
"$probe" >"$work/out" 2>"$work/err1" &
FIRST=$!
exec 4<"$work/out"
ready=
while IFS= read -r -t 20 -u 4 line; do
    [ "$line" = "ready" ] && ready=1 && break
done
[ -n "$ready" ] || fail "the first instance never got ready"

# The second start finds the first one's window and gives way.
second=$(timeout 20 "$probe" 2>"$work/err2")
status=$?
[ "$status" -eq 255 ] || fail "the second start ended with $status"
[ -z "$second" ] || fail "the second start ran its InitInstance: $second"
kill -0 "$FIRST" 2>/dev/null || fail "the first instance is gone"

touch "$work/stop"
wait "$FIRST"
status=$?
FIRST=
[ "$status" -eq 0 ] || fail "the first instance ended with $status"
echo "one instance: ok"
