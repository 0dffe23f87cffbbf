# Sourced by the bench scripts that drive programs on screen.
#
# private_mounts "$0" "$@": runs the calling script again in a mount namespace of its own
# (needs root; without it the script goes on as it is and says so), where the mounts that
# other work on the machine left under /mnt, /media and /run/media, and every FUSE mount, are
# unmounted: a dead share of someone else's test would otherwise be measured with the program.
# The mounts a script makes afterwards are its own.
#
# start_xvfb WIDTHxHEIGHT: starts a virtual X server on a display number the server picks
# itself (-displayfd, so it never lands on a server already running), waits until it answers
# and exports DISPLAY; sets xvfb to its pid. Exits the script when no server starts.

private_mounts() {
    if [ -n "${TANDREL_BENCH_NAMESPACE:-}" ]; then
        local target
        # Deepest first, so that a mount below another goes before it.
        findmnt -rn -o TARGET,FSTYPE | awk '
            $2 ~ /^fuse/ || $1 ~ "^/(mnt|media|run/media)/" { print $1 }' | sort -r |
            while read -r target; do
                # findmnt writes blanks and other odd characters of a path as \xNN.
                umount -l "$(printf '%b' "$target")" 2>/dev/null || true
            done
        return 0
    fi
    if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null; then
        local script=$1
        shift
        TANDREL_BENCH_NAMESPACE=1 exec unshare --mount --propagation private bash "$script" "$@"
    fi
    echo "note: not root, other mounts on the machine are seen by the programs measured" >&2
}

start_xvfb() {
    local size=${1:-1600x1000} log
    log=$(mktemp)
    exec {displayfd}>"$log.display"
    Xvfb -displayfd "$displayfd" -screen 0 "${size}x24" -nolisten tcp >"$log" 2>&1 &
    xvfb=$!
    exec {displayfd}>&-
    for _ in $(seq 100); do
        [ -s "$log.display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$log.display" ]; then
        echo "Xvfb did not start: $(cat "$log")" >&2
        rm -f "$log" "$log.display"
        exit 1
    fi
    export DISPLAY=:$(cat "$log.display")
    rm -f "$log" "$log.display"
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "Xvfb on $DISPLAY does not answer" >&2
    exit 1
}
