#!/usr/bin/env bash
# Tandrel side by side with other two-panel file managers, both panels on one big folder:
# time until ready, resident memory (empty folder and big folder), and the CPU time of 200
# PageDowns. Each program starts on a fresh profile under Xvfb with openbox; the programs take
# turns for ROUNDS rounds and the medians are printed. Installs nothing: a program that is not
# installed is left out (Debian packages: mc and xterm, doublecmd-qt, krusader).
#   bench/compare-managers.sh BUILD/bin/tandrel [FOLDER] [ROUNDS]
# With BASELINE=OTHER/bin/tandrel another build of Tandrel takes its turn as "baseline"
# (before and after a change, side by side in one run); PROGRAMS picks the programs.
# FOLDER defaults to a folder of 100,000 files and 500 folders, made when missing.
#
# How each figure is taken:
# - ready: the CPU time of the program's process tree is sampled every 20 ms from the start;
#   the program is ready at the last sample that still used CPU before 1 s without any;
# - memory: VmRSS of the program's processes once it is idle (for mc: mc and its subshell,
#   without the terminal);
# - PageDown: the window gets Home, then 200 PageDowns through `xdotool key --delay 10`; the CPU time of
#   the process tree (for mc: the terminal as well, which draws its screen) from the first
#   key until idle again; beside it the CPU time the X server spent meanwhile, where a
#   terminal's text is drawn (Tandrel draws its pixels itself and hands the server a picture).
# Each profile is fresh but answered as a user's would be after the first start: Krusader's
# first-run dialogs (its welcome, the search for tools, the missing editor plugin) are marked
# done. As root the programs run in a mount namespace where the mounts that other work left
# under /mnt, /media and /run/media, and FUSE mounts, are hidden.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/session.sh"
private_mounts "$0" "$@"
tandrel=${1:?usage: $0 path/to/tandrel [folder] [rounds]}
folder=${2:-/tmp/tandrel-compare-100k}
rounds=${ROUNDS:-${3:-10}}
baseline=${BASELINE:-}
programs=${PROGRAMS:-"tandrel${baseline:+ baseline} mc doublecmd krusader"}

for tool in Xvfb openbox xdotool xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
if [ ! -d "$folder" ]; then
    mkdir -p "$folder.part"
    (cd "$folder.part" && seq -f 'file%06g.txt' 1 100000 | xargs touch &&
        seq -f 'dir%03g' 1 500 | xargs mkdir)
    mv "$folder.part" "$folder"
fi
empty=$(mktemp -d)
work=$(mktemp -d)
xvfb=
wm=
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$empty" "$work"' EXIT
start_xvfb 1600x1000
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
tick=$(getconf CLK_TCK)

# All processes below pid, pid included.
tree() {
    local pids=("$1") next
    local i=0
    while [ $i -lt ${#pids[@]} ]; do
        for next in $(cat /proc/"${pids[$i]}"/task/*/children 2>/dev/null); do pids+=("$next"); done
        i=$((i + 1))
    done
    echo "${pids[@]}"
}
# CPU seconds (user + system) used so far by the processes below pid.
cpu() {
    local total=0 p fields
    for p in $(tree "$1"); do
        fields=$(sed 's/^.*) //' /proc/"$p"/stat 2>/dev/null) || continue
        set -- $fields
        total=$((total + ${12} + ${13}))
    done
    awk -v t="$total" -v k="$tick" 'BEGIN { printf "%.2f", t / k }'
}
# Resident MiB of the processes below pid.
rss() {
    local total=0 p kb
    for p in $(tree "$1"); do
        kb=$(awk '/^VmRSS/ { print $2 }' /proc/"$p"/status 2>/dev/null || true)
        total=$((total + ${kb:-0}))
    done
    awk -v t="$total" 'BEGIN { printf "%.0f", t / 1024 }'
}
# Waits until the tree of pid used no CPU for 1 s; prints the seconds from start to the
# last sample that used CPU.
wait_idle() {
    local pid=$1 start=$2 last used now idle_since
    last=$(cpu "$pid")
    used=$EPOCHREALTIME
    idle_since=$EPOCHREALTIME
    while :; do
        sleep 0.02
        now=$(cpu "$pid")
        if [ "$now" != "$last" ]; then
            last=$now
            used=$EPOCHREALTIME
            idle_since=$used
        elif awk -v a="$idle_since" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a >= 1.0) }'; then
            break
        fi
    done
    awk -v a="$start" -v b="$used" 'BEGIN { printf "%.2f", b - a }'
}

# Starts program NAME on both panels showing DIR, with a fresh profile in HOME. Prints the pid
# whose tree is measured, a space, and the pid whose memory counts.
launch() {
    local name=$1 dir=$2 home=$3 pid
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        XDG_CACHE_HOME=$home/.cache
    mkdir -p "$XDG_CONFIG_HOME"
    case $name in
    tandrel | baseline)
        mkdir -p "$XDG_CONFIG_HOME/VELMORA"
        printf '[MainForm]\nWidth=1400\nHeight=900\nTop=0\nLeft=0\nBalDirectory=%s\nJobbDirectory=%s\n' \
            "$dir" "$dir" >"$XDG_CONFIG_HOME/VELMORA/vxcmd.ini"
        if [ "$name" = baseline ]; then "$baseline" >/dev/null 2>&1 & else "$tandrel" >/dev/null 2>&1 & fi
        echo "$! $!"
        ;;
    mc)
        xterm -geometry 200x60 -e mc --nosubshell "$dir" "$dir" >/dev/null 2>&1 &
        pid=$!
        until [ -n "$(cat /proc/$pid/task/*/children 2>/dev/null)" ]; do sleep 0.01; done
        echo "$pid $(cat /proc/$pid/task/*/children | awk '{ print $1 }')"
        ;;
    doublecmd)
        doublecmd --no-splash --config-dir="$home/dc" -L "$dir" -R "$dir" >/dev/null 2>&1 &
        echo "$! $!"
        ;;
    krusader)
        printf 'First Time=false\nVersion=2.8.0\n\n[ViewerModule]\nFirstRun=false\n' \
            >"$XDG_CONFIG_HOME/krusaderrc"
        krusader --left "$dir" --right "$dir" >/dev/null 2>&1 &
        echo "$! $!"
        ;;
    esac
}

available() {
    case $1 in
    tandrel) [ -x "$tandrel" ] ;;
    baseline) [ -n "$baseline" ] && [ -x "$baseline" ] ;;
    mc) command -v mc >/dev/null && command -v xterm >/dev/null ;;
    *) command -v "$1" >/dev/null ;;
    esac
}

declare -A ready empty_rss big_rss scroll server
for round in $(seq 1 "$rounds"); do
    for name in $programs; do
        available "$name" || continue
        for dir in "$empty" "$folder"; do
            home=$(mktemp -d -p "$work")
            start=$EPOCHREALTIME
            read -r pid mem <<<"$(launch "$name" "$dir" "$home")"
            took=$(wait_idle "$pid" "$start")
            # Tandrel runs in a child of the started process, which only waits for it (a
            # baseline built before that runs in the started process itself).
            case $name in
            tandrel | baseline)
                child=$(awk '{ print $1 }' /proc/"$pid"/task/"$pid"/children 2>/dev/null)
                [ -n "$child" ] && mem=$child
                ;;
            esac
            if [ "$dir" = "$empty" ]; then
                empty_rss[$name]+="$(rss "$mem") "
            else
                ready[$name]+="$took "
                big_rss[$name]+="$(rss "$mem") "
                window=$(xdotool search --onlyvisible --pid "$mem" 2>/dev/null | tail -1 || true)
                [ -z "$window" ] && window=$(xdotool search --onlyvisible --pid "$pid" | tail -1)
                xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
                sleep 0.3
                # Each program starts its cursor where it likes (Tandrel on the item it kept,
                # else on the last one): all start the PageDowns from the first row.
                xdotool key Home
                wait_idle "$pid" "$EPOCHREALTIME" >/dev/null
                before=$(cpu "$pid")
                server_before=$(cpu "$xvfb")
                xdotool key --delay 10 $(printf 'Next %.0s' $(seq 200))
                wait_idle "$pid" "$EPOCHREALTIME" >/dev/null
                scroll[$name]+="$(awk -v a="$before" -v b="$(cpu "$pid")" 'BEGIN { printf "%.2f", b - a }') "
                server[$name]+="$(awk -v a="$server_before" -v b="$(cpu "$xvfb")" 'BEGIN { printf "%.2f", b - a }') "
            fi
            # The processes this launch started, by their ids. They were started in a command
            # substitution, so they are not this shell's children: wait for them to be gone
            # (a program still writing its profile would make the removal fail).
            launched=$(tree "$pid")
            kill $launched 2>/dev/null || true
            for _ in $(seq 100); do
                alive=0
                for p in $launched; do [ -e /proc/"$p" ] && alive=1; done
                [ $alive = 0 ] && break
                sleep 0.05
            done
            for p in $launched; do [ -e /proc/"$p" ] && kill -9 "$p" 2>/dev/null; done
            rm -rf "$home" 2>/dev/null || true
        done
    done
done

median() { printf '%s\n' $1 | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
printf '%-10s %10s %14s %14s %18s %14s\n' program "ready (s)" "RSS empty" "RSS big (MiB)" "200 PageDown (s)" \
    "X server (s)"
for name in $programs; do
    available "$name" || continue
    printf '%-10s %10s %14s %14s %18s %14s\n' "$name" "$(median "${ready[$name]}")" \
        "$(median "${empty_rss[$name]}")" "$(median "${big_rss[$name]}")" "$(median "${scroll[$name]}")" \
        "$(median "${server[$name]}")"
done
