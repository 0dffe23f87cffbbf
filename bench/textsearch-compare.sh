#!/usr/bin/env bash
# The file search's "containing text" against grep and ripgrep: `tandrel-bench search ROOT '*'
# --contains TEXT` (the window's walk with its readers, results into the window's list)
# against `grep -rlI` and `rg -l` (Debian ripgrep) on a tree of about 200 MB of source text
# (copies of /usr/include, Python, Perl and CMake files, made in WORK when missing), warm
# cache. Each query runs the three in turns, ROUNDS (7) rounds in changing order; medians of
# wall and CPU time in seconds, the ratios, the file counts (they must agree), and the worst
# delay of a 10 ms timer on our main thread while the search ran.
# usage: bench/textsearch-compare.sh TANDREL_BENCH [WORK] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=$(realpath "$1")
work=${2:-/tmp/tandrel-textsearch-bench}
rounds=${3:-7}
tree=$work/tree
trap 'timing_cleanup' EXIT
build_timed
command -v rg >/dev/null || { echo "ripgrep (rg) is not installed" >&2; exit 1; }

if [ ! -d "$tree" ]; then
    mkdir -p "$tree.part"
    cp -a /usr/include "$tree.part/include"
    copy() { # into FOLDER: the files find prints for the rest of the arguments, below /
        local into=$1
        shift
        mkdir -p "$into"
        (cd / && find "$@" -print0 2>/dev/null | tar -cf - --null --no-recursion -T - |
            tar -xf - -C "$into")
    }
    copy "$tree.part/python" usr/lib/python3 -name '*.py'
    copy "$tree.part/perl" usr/share/perl usr/share/perl5 -name '*.p[ml]'
    copy "$tree.part/cmake" usr/share/cmake-3.25 usr/lib/x86_64-linux-gnu/cmake -type f
    mv "$tree.part" "$tree"
fi
echo "tree: $(find "$tree" -type f | wc -l) files, $(du -sm --apparent-size "$tree" | cut -f1) MB"
grep -rlI zzzz-warm-the-cache "$tree" >/dev/null || true

# name | our options | grep options | rg options | pattern
queries=(
    "rare literal|--case-sensitive|-F|-F|QAbstractItemModel"
    "common literal|--case-sensitive|-F|-F|include"
    "literal, any case||-i -F|-i -F|mutex"
    "regular expression|--case-sensitive --regex|-E||[a-z]+_mutex_lock"
    "whole word, any case|--words|-i -w -F|-i -w -F|deprecated"
)

printf '%-22s %9s %9s %9s %9s %9s %9s %7s %7s %6s %s\n' query ours grep rg ours-cpu grep-cpu \
    rg-cpu /grep /rg files "main thread"
for q in "${queries[@]}"; do
    IFS='|' read -r name ours_opts grep_opts rg_opts pattern <<<"$q"
    # shellcheck disable=SC2206 # options are words
    ours=("$bench" search "$tree" '*' --contains "$pattern" $ours_opts)
    # shellcheck disable=SC2206
    gr=(grep -rlI $grep_opts -- "$pattern" "$tree")
    # shellcheck disable=SC2206
    rgc=(rg -l $rg_opts -- "$pattern" "$tree")
    n_ours=$("${ours[@]}" --paths 2>/dev/null | wc -l)
    n_grep=$("${gr[@]}" | wc -l)
    n_rg=$("${rgc[@]}" | wc -l)
    delay=$("${ours[@]}" 2>&1 >/dev/null | sed -n 's/.*worst timer delay \([0-9]*\) ms.*/\1/p')
    declare -A w=() c=()
    for ((r = 0; r < rounds; r++)); do
        case $((r % 3)) in 0) order="ours grep rg" ;; 1) order="grep rg ours" ;; *) order="rg ours grep" ;; esac
        for who in $order; do
            case $who in
                ours) read -r a b <<<"$(timed "${ours[@]}")" ;;
                grep) read -r a b <<<"$(timed "${gr[@]}")" ;;
                rg) read -r a b <<<"$(timed "${rgc[@]}")" ;;
            esac
            w[$who]+="$a "
            c[$who]+="$b "
        done
    done
    # shellcheck disable=SC2086
    wo=$(median ${w[ours]}); wg=$(median ${w[grep]}); wr=$(median ${w[rg]})
    # shellcheck disable=SC2086
    co=$(median ${c[ours]}); cg=$(median ${c[grep]}); cr=$(median ${c[rg]})
    printf '%-22s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %6s %s\n' "$name" "$wo" "$wg" "$wr" \
        "$co" "$cg" "$cr" "$(echo "$wo / $wg" | bc -l)" "$(echo "$wo / $wr" | bc -l)" \
        "$n_ours/$n_grep/$n_rg" "${delay} ms"
    unset w c
done
echo "medians of $rounds rounds in turns; times in seconds; files: ours/grep/rg (ours also lists"
echo "the links to matching files, which grep -r and rg pass over); $(uptime | sed 's/.*\(load average\)/\1/')"
