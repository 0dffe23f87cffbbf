#!/usr/bin/env bash
# Start-up time of Tandrel with an empty configuration: from launching the program until
# its main window is mapped and viewable on a virtual X server (Qt paints on that expose).
#   bench/startup.sh BUILD/bin/tandrel [ROUNDS]
set -euo pipefail
program=${1:?usage: $0 path/to/tandrel [rounds]}
rounds=${2:-7}
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

times=()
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
printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    printf "start-up to a viewable main window: median %.3f s, best %.3f s, worst %.3f s (%d runs)\n",
        v[int((NR + 1) / 2)], v[1], v[NR], NR }'
