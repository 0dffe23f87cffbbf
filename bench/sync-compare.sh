#!/usr/bin/env bash
# The synchronise window's comparison (`tandrel-bench compare`, which runs it as the window
# does and prints the planned actions) against `rsync -rn --itemize-changes` on the same two
# trees: 200,000 files of a few bytes in 2,000 folders, made when WORK holds none, the right
# one a copy of the left (times kept) in which 1 % of the files differ: a third renamed, a
# third one byte longer on the same date, a third three seconds newer. Both are timed as whole
# processes (bench/timed.c), warm cache, in turns ROUNDS times (7; who goes first changes each
# round) after one warming round; the medians of wall and CPU time and the ratio are printed.
#   bench/sync-compare.sh TANDREL_BENCH [WORK] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=${1:?usage: $0 path/to/tandrel-bench [work folder] [rounds]}
work=${2:-/tmp/tandrel-sync-bench}
rounds=${3:-7}
command -v rsync >/dev/null || { echo "needs rsync (Debian package rsync)" >&2; exit 2; }
trap timing_cleanup EXIT
build_timed

make_trees() {
    local d f dir
    rm -rf "$work/left.part" "$work/right"
    mkdir -p "$work/left.part"
    (cd "$work/left.part" && for ((d = 0; d < 2000; d++)); do
        dir=$((d / 50))/$d
        mkdir -p "$dir"
        for ((f = 0; f < 100; f++)); do printf '%d' "$f" >"$dir/f$f.txt"; done
    done)
    mv "$work/left.part" "$work/left"
    cp -a "$work/left" "$work/right.part"
    # Every hundredth file, in turn renamed, one byte longer with its date kept, newer.
    find "$work/right.part" -type f | sort | awk 'NR % 100 == 0' | {
        n=0
        while read -r file; do
            case $((n % 3)) in
            0) mv "$file" "$file.renamed" ;;
            1) stamp=$(stat -c %y "$file"); printf x >>"$file"; touch -d "$stamp" "$file" ;;
            2) touch -d "$(stat -c %y "$file") + 3 seconds" "$file" ;;
            esac
            n=$((n + 1))
        done
    }
    mv "$work/right.part" "$work/right"
}
[ -d "$work/left" ] && [ -d "$work/right" ] || make_trees
left=$work/left
right=$work/right

echo "trees: $(find "$left" -type f | wc -l) files left, $(find "$right" -type f | wc -l) right"
planned=$("$bench" compare "$left" "$right" 2>/dev/null)
echo "tandrel-bench compare: $(wc -l <<<"$planned") differences planned:" \
    "$(awk '{ print $1 }' <<<"$planned" | sort | uniq -c | tr -s ' \n' ' ')"
echo "rsync -rn --itemize-changes: $(rsync -rn --itemize-changes "$left/" "$right/" | wc -l) lines" \
    "(it lists what would go to the right only)"

tw=() tc=() rw=() rc=()
for round in $(seq 0 "$rounds"); do
    order="tandrel rsync"
    [ $((round % 2)) -eq 1 ] && order="rsync tandrel"
    for who in $order; do
        if [ "$who" = tandrel ]; then
            read -r w c <<<"$(timed "$bench" compare "$left" "$right" 2>/dev/null)"
            [ "$round" -gt 0 ] && tw+=("$w") tc+=("$c")
        else
            read -r w c <<<"$(timed rsync -rn --itemize-changes "$left/" "$right/")"
            [ "$round" -gt 0 ] && rw+=("$w") rc+=("$c")
        fi
    done
done
echo "medians of $rounds rounds in turns (wall, CPU of the process and its children):"
echo "  tandrel-bench compare        ${tw[*]}"
echo "  rsync -rn --itemize-changes  ${rw[*]}"
awk -v t="$(median "${tw[@]}")" -v r="$(median "${rw[@]}")" -v tc="$(median "${tc[@]}")" \
    -v rc="$(median "${rc[@]}")" 'BEGIN {
    printf "  tandrel-bench compare        wall %.3f s  cpu %.3f s\n", t, tc
    printf "  rsync -rn --itemize-changes  wall %.3f s  cpu %.3f s\n", r, rc
    printf "  ratio (wall): %.2f\n", t / r
}'
