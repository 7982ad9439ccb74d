# Shared by the tests that drive a probe program on a real display; sourced
# by them (under with_xvfb.sh, after `set -u`). It gives a work folder that
# goes at the end, starts the probe with its output on a pipe, reads the
# probe's lines with a time-out, and fails showing what the probe said.
#
#   start_probe COMMAND [ARGS...]   the probe, in the background
#   expect_line TEXT                reads lines until one equals TEXT
#   expect_match REGEX              ... until one matches; the line in $got,
#                                   its groups in BASH_REMATCH
#   finish_probe                    waits (30 s at most) for the probe to end
#                                   by itself and fails unless it exits with 0;
#                                   the next start_probe may follow
#   expect_window_is_surface SURFACE ZOOM SIZE WHAT
#                                   a screenshot of window $wid (kept in
#                                   $work/shot.png) must be SIZE and equal the
#                                   image SURFACE scaled by ZOOM, to the pixel
#   fail MESSAGE
work=$(mktemp -d)
PROBE_PID=
got=

cleanup_probe_session() {
    if [ -n "$PROBE_PID" ]; then
        kill "$PROBE_PID" 2>/dev/null || true
        wait "$PROBE_PID" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup_probe_session EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- probe said:" >&2
    cat "$work/log" >&2
    echo "--- its errors:" >&2
    head -n 60 "$work/err" >&2
    exit 1
}

# The X and desktop-bus libraries SDL loads keep some memory to the end
# (and are unloaded before the leak check can name them); the presenter's
# own leaks are checked by its unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The probe writes to a pipe: it prints its window id only to one.
start_probe() {
    mkfifo "$work/out"
    : >"$work/log"
    "$@" >"$work/out" 2>"$work/err" &
    PROBE_PID=$!
    exec 4<"$work/out"
}

expect_line() {
    local line
    while IFS= read -r -t 10 -u 4 line; do
        echo "$line" >>"$work/log"
        [ "$line" = "$1" ] && return 0
    done
    fail "no line \"$1\""
}

expect_match() {
    local line
    while IFS= read -r -t 10 -u 4 line; do
        echo "$line" >>"$work/log"
        if [[ $line =~ $1 ]]; then
            got=$line
            return 0
        fi
    done
    fail "no line matching $1"
}

finish_probe() {
    local status i
    # A probe that does not end fails the test here, showing what it said,
    # instead of running into the test's time-out, which shows nothing.
    for ((i = 0; i < 300; i++)); do
        kill -0 "$PROBE_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$PROBE_PID" 2>/dev/null && fail "the probe did not end within 30 seconds"
    wait "$PROBE_PID"
    status=$?
    PROBE_PID=
    exec 4<&-
    rm -f "$work/out"
    [ "$status" -eq 0 ] || fail "the probe ended with $status"
}

expect_window_is_surface() {
    local expected=$1 size diff
    import -window "$wid" "$work/shot.png" || fail "no screenshot"
    if [ "$2" != 1 ]; then
        convert "$1" -filter point -resize "$(($2 * 100))%" "$work/expected.png" ||
            fail "cannot scale the surface"
        expected=$work/expected.png
    fi
    size=$(identify -format '%wx%h' "$work/shot.png")
    [ "$size" = "$3" ] || fail "the window is $size ($4)"
    diff=$(compare -metric AE "$expected" "$work/shot.png" null: 2>&1) || true
    [ "$diff" = "0" ] || fail "$diff pixels differ from the surface ($4)"
}
