#!/usr/bin/env bash
# Multi-rename against the shell: `tandrel-bench rename` (the window's read, preview and run as
# a job) gives COUNT files new names by a counter mask; the yardstick is a loop of `mv -n` over
# the same files to the same names. Each round starts from a fresh folder; ours and the loop
# take turns, and the medians of ROUNDS rounds (7) are printed, wall and CPU, in microseconds.
# usage: bench/rename-compare.sh TANDREL_BENCH [COUNT] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=$(realpath "$1")
count=${2:-10000}
rounds=${3:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"; timing_cleanup' EXIT
build_timed

fresh() { # a folder of COUNT empty files f00000.txt ...
    rm -rf "$work/d" && mkdir "$work/d"
    (cd "$work/d" && seq -f 'f%05g.txt' 0 $((count - 1)) | xargs touch)
}
cat >"$work/loop.sh" <<'LOOP'
cd "$1" || exit 1
i=0
for f in *; do
    i=$((i + 1))
    printf -v n 'g%05d.txt' "$i"
    mv -n -- "$f" "$n"
done
LOOP

declare -A walls cpus
record() {
    local name=$1 w c
    shift
    read -r w c <<<"$(timed "$@")"
    walls[$name]+="$w "
    cpus[$name]+="$c "
}
check() {
    local n
    n=$(find "$work/d" -name 'g*.txt' | wc -l)
    [ "$n" -eq "$count" ] || { echo "$1 left $n of $count renamed" >&2; exit 1; }
}

for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then order="ours loop"; else order="loop ours"; fi
    for who in $order; do
        fresh
        if [ "$who" = ours ]; then
            record ours "$bench" rename "$work/d" 'g[C]' --digits 5 --quiet
        else
            record loop bash "$work/loop.sh" "$work/d"
        fi
        check "$who"
    done
done
w_ours=$(median ${walls[ours]}); c_ours=$(median ${cpus[ours]})
w_loop=$(median ${walls[loop]}); c_loop=$(median ${cpus[loop]})
echo "$count renames, medians of $rounds rounds in turns (seconds)"
printf '%-22s %12s %12s\n' "" wall cpu
printf '%-22s %12s %12s\n' "tandrel-bench rename" "$w_ours" "$c_ours"
printf '%-22s %12s %12s\n' "mv -n loop" "$w_loop" "$c_loop"
echo "ratio ours/loop: wall $(echo "scale=3; $w_ours / $w_loop" | bc), cpu $(echo "scale=3; $c_ours / $c_loop" | bc)"
