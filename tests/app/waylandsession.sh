#!/usr/bin/env bash
# Runs a test command as a client of a private Wayland compositor: weston on its headless back
# end, with its own XDG_RUNTIME_DIR and socket, the kiosk shell (every window fills the output
# at 0,0, so window and output coordinates are one) and our input module, which gives it a seat
# and takes pointer and keyboard events from the FIFO named by TANDREL_WESTON_INPUT.
# Exits 77 (skipped) when the compositor cannot start.
# Usage: waylandsession.sh INPUT_MODULE COMMAND...
set -u
skip() {
    echo "SKIPPED: $*"
    exit 77
}
module=$1
[ -n "$module" ] && module=$(realpath "$module")
shift
command -v weston >/dev/null || skip "weston is not installed (package weston)"
[ -f "$module" ] || skip "the input module was not built (needs libweston-10-dev): '$module'"
work=$(mktemp -d)
cleanup() {
    [ -n "${compositor:-}" ] && kill "$compositor" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
mkfifo "$work/runtime/input"
export XDG_RUNTIME_DIR=$work/runtime TANDREL_WESTON_INPUT=$work/runtime/input
XDG_RUNTIME_DIR=$work/runtime weston --backend=headless-backend.so --socket=wayland-test \
    --shell=kiosk-shell.so --no-config --idle-time=0 --use-pixman --width=1280 --height=800 \
    --debug --modules="$module" --log="$work/weston.log" >/dev/null 2>&1 &
compositor=$!
for _ in $(seq 200); do
    grep -q 'seat ready' "$work/weston.log" 2>/dev/null && [ -S "$work/runtime/wayland-test" ] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.05
done
if ! grep -q 'seat ready' "$work/weston.log" 2>/dev/null; then
    skip "weston did not start: $(tail -5 "$work/weston.log" 2>/dev/null)"
fi
# An absolute socket path: the tests point XDG_RUNTIME_DIR at folders of their own.
export WAYLAND_DISPLAY=$work/runtime/wayland-test QT_QPA_PLATFORM=wayland
# Widgets draw into shared memory. Without this Qt loads the GL driver as well, whose
# allocations LeakSanitizer finds at exit and cannot name, since it is unloaded by then.
export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
unset DISPLAY
"$@"
status=$?
[ $status -ne 0 ] && tail -20 "$work/weston.log"
exit $status
