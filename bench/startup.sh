#!/usr/bin/env bash
# Start-up time of Tandrel with an empty configuration: from launching the program until
# its main window is mapped and viewable on a virtual X server (Qt paints on that expose).
# With the slow file system of the tests (BUILD/bin/tandrel-slowfs) a second series runs with
# a mount under /mnt whose every call takes 30 s, as a dead network share does; the two series
# take turns round by round. As root the script runs in a mount namespace of its own, where
# other mounts under /mnt, /media and /run/media and other FUSE mounts are hidden, and the
# plain rounds do not see the slow mount either.
#   bench/startup.sh BUILD/bin/tandrel [ROUNDS] [BUILD/bin/tandrel-slowfs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/session.sh"
private_mounts "$0" "$@"
program=${1:?usage: $0 path/to/tandrel [rounds] [tandrel-slowfs]}
rounds=${2:-7}
slowfs=${3:-}
home=$(mktemp -d)
slowdir=
control=
slowfs_pid=
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$home"
    if [ -n "$slowdir" ]; then
        echo "delay=0" >"$control"
        # Ending the server first fails the calls that still wait on it.
        kill -KILL "$slowfs_pid" 2>/dev/null || true
        fusermount3 -u "$slowdir" 2>/dev/null || umount -l "$slowdir" 2>/dev/null || true
        rmdir "$slowdir" "$(dirname "$control")" 2>/dev/null || rm -rf "$(dirname "$control")"
    fi
}
trap cleanup EXIT
start_xvfb 1600x1000

# Seconds from the launch until the program's main window is viewable. With "plain" and the
# slow mount made, the program runs in a namespace of its own without that mount.
one_round() {
    local kind=$1 start end pid
    rm -rf "${home:?}"/*
    start=$EPOCHREALTIME
    if [ "$kind" = plain ] && [ -n "$slowdir" ]; then
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
            XDG_CACHE_HOME=$home/.cache unshare --mount --propagation private \
            sh -c 'umount -l "$1" && exec "$2"' sh "$slowdir" "$program" >/dev/null 2>&1 &
    else
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
            XDG_CACHE_HOME=$home/.cache "$program" >/dev/null 2>&1 &
    fi
    pid=$!
    # Our own polling: xdotool's --sync waits half a second between tries. The windows are
    # the program's, which runs in a child of the started process (a build before that in the
    # started process itself).
    until for p in "$pid" $(cat /proc/"$pid"/task/"$pid"/children 2>/dev/null); do
        xdotool search --onlyvisible --pid "$p" >/dev/null 2>&1 && break
    done; do sleep 0.005; done
    end=$EPOCHREALTIME
    # Killed, not asked to quit, and not waited for: leaving is not measured, and a thread in
    # a call to the slow mount holds the process until the call returns (at the latest when
    # the mount's server is ended at exit).
    kill -KILL "$pid" # the program goes with it
    disown "$pid" 2>/dev/null || true
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

summary() {
    printf '%s\n' "${@:2}" | sort -n | awk -v label="$1" '{ v[NR] = $1 } END {
        printf "start-up to a viewable main window%s: median %.3f s, best %.3f s, worst %.3f s (%d runs)\n",
            label, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

if [ -n "$slowfs" ]; then
    control=$(mktemp -d)/control
    echo "delay=0" >"$control"
    mkdir -p /mnt
    slowdir=$(mktemp -d /mnt/tandrel-slow-XXXXXX)
    "$slowfs" "$control" "$slowdir" >/dev/null 2>&1 &
    slowfs_pid=$!
    for _ in $(seq 100); do mountpoint -q "$slowdir" && break; sleep 0.05; done
    mountpoint -q "$slowdir" || { echo "tandrel-slowfs could not mount" >&2; exit 1; }
    printf 'delay=30000\nerror=0\n' >"$control.new" && mv "$control.new" "$control"
fi
plain=() slow=()
# The first round only warms the file cache; the series take turns, in changing order.
for round in $(seq 0 "$rounds"); do
    if [ -n "$slowdir" ] && [ $((round % 2)) = 1 ]; then
        s=$(one_round slow)
        p=$(one_round plain)
    else
        p=$(one_round plain)
        [ -n "$slowdir" ] && s=$(one_round slow)
    fi
    [ "$round" -gt 0 ] || continue
    plain+=("$p")
    [ -n "$slowdir" ] && slow+=("$s")
done
summary "" "${plain[@]}"
[ -n "$slowdir" ] && summary " with a mount that takes 30 s per call" "${slow[@]}"
exit 0
