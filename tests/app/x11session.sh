#!/usr/bin/env bash
# Runs a test command on a private X server (Xvfb) with a window manager (openbox), for the
# tests that need a real clipboard and real drags. Exits 77 (skipped) when no server can start.
set -u
if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed (package xvfb)"
    exit 77
fi
work=$(mktemp -d)
cleanup() {
    if [ -n "${wm:-}" ] && ! kill -0 "$wm" 2>/dev/null; then
        echo "openbox ended during the session: $(cat "$work/wm.log")"
    fi
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "SKIPPED: Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 77
fi
export DISPLAY=:$(cat "$work/display")
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# The number is written before the server may take connections: wait until it does.
for _ in $(seq 100); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
done
if command -v openbox >/dev/null; then
    # Ready once it has announced itself on the root window; started again should it not
    # get through to the server.
    for _ in 1 2 3; do
        openbox --sm-disable >"$work/wm.log" 2>&1 &
        wm=$!
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.05
        done
        kill "$wm" 2>/dev/null
        wait "$wm" 2>/dev/null
        wm=
    done
    if [ -z "$wm" ]; then
        echo "FAIL: openbox did not start: $(cat "$work/wm.log")"
        exit 1
    fi
fi
"$@"
