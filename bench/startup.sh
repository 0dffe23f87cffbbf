#!/usr/bin/env bash
# Start-up time of Tandrel with an empty configuration: from launching the program until
# its main window is mapped and viewable on a virtual X server (Qt paints on that expose).
# With the slow file system of the tests (BUILD/bin/tandrel-slowfs) it measures a second
# series with a mount under /mnt whose every call takes 30 s, as a dead network share does.
#   bench/startup.sh BUILD/bin/tandrel [ROUNDS] [BUILD/bin/tandrel-slowfs]
set -euo pipefail
program=${1:?usage: $0 path/to/tandrel [rounds] [tandrel-slowfs]}
rounds=${2:-7}
slowfs=${3:-}
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
slowdir=
control=
cleanup() {
    kill $xvfb 2>/dev/null || true
    rm -rf "$home"
    if [ -n "$slowdir" ]; then
        echo "delay=0" >"$control"
        fusermount3 -u "$slowdir" 2>/dev/null || umount -l "$slowdir" 2>/dev/null || true
        rmdir "$slowdir" "$(dirname "$control")" 2>/dev/null || rm -rf "$(dirname "$control")"
    fi
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

series() {
    local label=$1 times=()
    for round in $(seq 0 "$rounds"); do
        rm -rf "${home:?}"/*
        start=$EPOCHREALTIME
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
            XDG_CACHE_HOME=$home/.cache "$program" >/dev/null 2>&1 &
        pid=$!
        # Our own polling: xdotool's --sync waits half a second between tries.
        until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do sleep 0.005; done
        end=$EPOCHREALTIME
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        # The first round only warms the file cache.
        [ "$round" -gt 0 ] && times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '{ v[NR] = $1 } END {
        printf "start-up to a viewable main window%s: median %.3f s, best %.3f s, worst %.3f s (%d runs)\n",
            label, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

series ""
if [ -n "$slowfs" ]; then
    control=$(mktemp -d)/control
    echo "delay=0" >"$control"
    slowdir=$(mktemp -d /mnt/tandrel-slow-XXXXXX)
    "$slowfs" "$control" "$slowdir" &
    for _ in $(seq 100); do mountpoint -q "$slowdir" && break; sleep 0.05; done
    mountpoint -q "$slowdir" || { echo "tandrel-slowfs could not mount" >&2; exit 1; }
    printf 'delay=30000\nerror=0\n' >"$control.new" && mv "$control.new" "$control"
    series " with a mount that takes 30 s per call"
fi
