#!/bin/bash
# Compares `tandrel-bench search` with find -iname and fdfind on a tree of 200,000 files in
# 20,000 folders (kept in the page cache by a first run), with one mask and with three, and
# shows the main-thread delay and memory of a search with 1,000,000 results.
# usage: bench/search-compare.sh TANDREL_BENCH [WORK]
set -euo pipefail
bench=${1:?usage: search-compare.sh TANDREL_BENCH [WORK]}
work=${2:-/tmp/tandrel-search-bench}
tree=$work/tree
big=$work/big
rounds=${ROUNDS:-5}

make_tree() { # folders files-per-folder root
    local folders=$1 per=$2 root=$3
    mkdir -p "$root"
    (cd "$root" && for ((d = 0; d < folders; d++)); do
        dir=$((d / 100))/$d
        mkdir -p "$dir"
        for ((f = 0; f < per; f++)); do
            case $((f % 4)) in 0) e=txt ;; 1) e=jpg ;; 2) e=png ;; *) e=dat ;; esac
            : >"$dir/f$f.$e"
        done
    done)
}
[ -d "$tree" ] || make_tree 20000 10 "$tree"

best() { # command...: best wall time in ms over the rounds
    local best=999999 t0 t1 ms
    for ((r = 0; r < rounds; r++)); do
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        t1=$(date +%s%N)
        ms=$(((t1 - t0) / 1000000))
        ((ms < best)) && best=$ms
    done
    echo "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

find "$tree" >/dev/null # into the page cache
fd=$(command -v fdfind || command -v fd || true)

echo "tree: $(find "$tree" -type f | wc -l) files in $(find "$tree" -type d | wc -l) folders"
echo "counts: tandrel $("$bench" search "$tree" '*.jpg' 2>/dev/null) / find $(find "$tree" -iname '*.jpg' | wc -l)"
ours=$(best "$bench" search "$tree" '*.jpg')
theirs=$(best find "$tree" -iname '*.jpg')
echo "one mask:    tandrel ${ours} ms, find ${theirs} ms, ratio $(ratio "$ours" "$theirs")"
if [ -n "$fd" ]; then
    fdms=$(best "$fd" -u -j1 -g '*.jpg' "$tree")
    fdmany=$(best "$fd" -u -g '*.jpg' "$tree")
    echo "             fdfind one thread ${fdms} ms, fdfind all threads ${fdmany} ms"
fi
ours3=$(best "$bench" search "$tree" '*.jpg;*.png;*.txt')
theirs3=$(best find "$tree" \( -iname '*.jpg' -o -iname '*.png' -o -iname '*.txt' \))
echo "three masks: tandrel ${ours3} ms, find ${theirs3} ms, ratio $(ratio "$ours3" "$theirs3")"

[ -d "$big" ] || make_tree 20000 50 "$big"
find "$big" >/dev/null
echo "1,000,000 results:"
"$bench" search "$big" '*' 2>&1
