#!/usr/bin/env bash
# F5 in the window against `cp -a`: a tree of 20,000 files of 4 KiB (made when missing) copied
# from the left panel to the right one, the copy question answered with Enter, until the window
# is idle again with the target panel read anew; `cp -a` of the same tree into an empty folder.
# Tandrel starts on a fresh profile under Xvfb with openbox, both panels already read; the two
# take turns ROUNDS times (5, after one warming round) and the medians are printed. The time
# of F5 runs from the key to the last 20 ms sample in which the program used CPU, once the
# target holds every file.
#   bench/f5-compare.sh BUILD/bin/tandrel [WORK] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/session.sh"
. "$here/timing.sh"
private_mounts "$0" "$@"
program=${1:?usage: $0 path/to/tandrel [work folder] [rounds]}
work=${2:-/tmp/tandrel-f5-bench}
rounds=${3:-5}
for tool in Xvfb openbox xdotool xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
mkdir -p "$work/src"
make_small_files "$work/src/tree"
files=$(find "$work/src/tree" -type f | wc -l)
xvfb=
wm=
home=
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    kill $wm $xvfb 2>/dev/null
    [ -n "$home" ] && rm -rf "$home"
    rm -rf "$work/dst" "$work/cp"
    timing_cleanup
}
trap cleanup EXIT
build_timed
start_xvfb 1600x1000
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 0.5
tick=$(getconf CLK_TCK)
cpu() { awk -v k="$tick" '{ sub(/^.*\) /, ""); split($0, f, " "); printf "%.2f", (f[12] + f[13]) / k }' /proc/"$1"/stat; }

# Seconds of F5 for one round.
f5_round() {
    rm -rf "$work/dst" && mkdir -p "$work/dst"
    home=$(mktemp -d)
    mkdir -p "$home/.config/VELMORA"
    printf '[MainForm]\nWidth=1400\nHeight=900\nTop=0\nLeft=0\nBalDirectory=%s\nJobbDirectory=%s\n' \
        "$work/src/" "$work/dst/" >"$home/.config/VELMORA/vxcmd.ini"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        XDG_CACHE_HOME=$home/.cache "$program" >/dev/null 2>&1 &
    pid=$!
    # The program runs in a child of the started process (a build before that in the started
    # process itself): its windows and CPU time are there.
    local program_pid window=
    until [ -n "$window" ]; do
        sleep 0.02
        for program_pid in "$pid" $(cat /proc/"$pid"/task/"$pid"/children 2>/dev/null); do
            window=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | tail -1) &&
                [ -n "$window" ] && break
        done
    done
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 1
    # The left panel is active: Home, then the row below ".." is the tree.
    xdotool key Home Down
    sleep 0.5
    local start last used now count
    start=$EPOCHREALTIME
    xdotool key F5
    # The question, once it is up, takes Enter.
    until [ "$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l)" -gt 1 ]; do sleep 0.01; done
    xdotool key Return
    last=$(cpu "$program_pid")
    used=$EPOCHREALTIME
    while :; do
        sleep 0.02
        now=$(cpu "$program_pid")
        if [ "$now" != "$last" ]; then
            last=$now
            used=$EPOCHREALTIME
        fi
        count=$(find "$work/dst" -type f 2>/dev/null | wc -l)
        if [ "$count" -ge "$files" ] &&
            awk -v a="$used" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a >= 0.5) }'; then
            break
        fi
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    pid=
    rm -rf "$home"
    home=
    awk -v a="$start" -v b="$used" 'BEGIN { printf "%.3f", b - a }'
}

f5=() cpa=()
for round in $(seq 0 "$rounds"); do
    f=$(f5_round)
    rm -rf "$work/cp" && mkdir -p "$work/cp" && sync
    read -r c _ <<<"$(timed cp -a "$work/src/tree" "$work/cp/")"
    cmp -s <(cd "$work/cp/tree" && find . -type f -exec md5sum {} + | sort) \
        <(cd "$work/dst/tree" && find . -type f -exec md5sum {} + | sort) ||
        { echo "the copies differ" >&2; exit 1; }
    [ "$round" -gt 0 ] || continue
    f5+=("$f")
    cpa+=("$c")
done
echo "F5 ${f5[*]}"
echo "cp -a ${cpa[*]}"
awk -v f="$(median "${f5[@]}")" -v c="$(median "${cpa[@]}")" -v n="$rounds" 'BEGIN {
    printf "medians of %d rounds: F5 in the window %.3f s, cp -a %.3f s, ratio %.2f\n", n, f, c, f / c }'
