#!/usr/bin/env bash
# Times `tandrel-bench list` against the floor for reading a folder (readdir, one fstatat per
# entry and a locale-aware sort: rawlist.c) and against `ls -l`, side by side on the same
# folder, in microseconds. For Tandrel the panel's whole read is timed as `list` reports it,
# from the request until the panel holds the listing (reader, sort, name index and icon work
# list included; the start of the process and its Qt are not); rawlist and `ls -l` are timed
# as processes; "+ stored bits" is until the stored attribute bits that a big folder gets
# after its listing is shown are in as well. Builds a folder of 100,000 empty files when none
# is given.
#   bench/list-compare.sh BUILD/bin/tandrel-bench RAWLIST.c [FOLDER]
# With BASELINE=OTHER/bin/tandrel-bench another build takes its turn too ("baseline list"),
# before and after a change side by side in one run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=${1:?usage: $0 path/to/tandrel-bench path/to/rawlist.c [folder]}
source=${2:?usage: $0 path/to/tandrel-bench path/to/rawlist.c [folder]}
folder=${3:-/tmp/tandrel-list-bench}

if [ ! -d "$folder" ]; then
    mkdir -p "$folder.part"
    (cd "$folder.part" && seq -f 'file%06g.txt' 1 100000 | xargs touch)
    mv "$folder.part" "$folder"
fi
rawlist=$(mktemp)
trap 'rm -f "$rawlist"; timing_cleanup' EXIT
cc -O2 "$source" -o "$rawlist"
build_timed

# The three take turns ROUNDS times (default 7); the first round only warms the cache.
rounds=${ROUNDS:-7}
baseline=${BASELINE:-}
declare -a rw rc tw tc bw bc lw lc ow oc
for round in $(seq 0 "$rounds"); do
    read -r w c <<<"$(timed "$rawlist" "$folder" sort)"
    [ "$round" -gt 0 ] && rw+=("$w") rc+=("$c")
    out=$("$bench" list "$folder" 2>/dev/null)
    read -r w c <<<"$(sed -nE 's/.* read ([0-9.]+) s wall, ([0-9.]+) s cpu.*/\1 \2/p' <<<"$out")"
    [ "$round" -gt 0 ] && tw+=("$w") tc+=("$c")
    read -r w c <<<"$(sed -nE 's/.* after it ([0-9.]+) s wall, ([0-9.]+) s cpu.*/\1 \2/p' <<<"$out")"
    [ "$round" -gt 0 ] && bw+=("$w") bc+=("$c")
    if [ -n "$baseline" ]; then
        out=$("$baseline" list "$folder" 2>/dev/null)
        read -r w c <<<"$(sed -nE 's/.* read ([0-9.]+) s wall, ([0-9.]+) s cpu.*/\1 \2/p' <<<"$out")"
        [ "$round" -gt 0 ] && ow+=("$w") oc+=("$c")
    fi
    read -r w c <<<"$(timed ls -l "$folder")"
    [ "$round" -gt 0 ] && lw+=("$w") lc+=("$c")
done
report() {
    printf '%-14s wall %8.4f s  cpu %8.4f s\n' "$1" "$(median "${@:2:$rounds}")" \
        "$(median "${@:$((rounds + 2))}")"
}
echo "medians of $rounds rounds in turns"
report rawlist "${rw[@]}" "${rc[@]}"
report "tandrel list" "${tw[@]}" "${tc[@]}"
report "  + stored bits" "${bw[@]}" "${bc[@]}"
report "ls -l" "${lw[@]}" "${lc[@]}"
if [ -n "$baseline" ]; then report "baseline list" "${ow[@]}" "${oc[@]}"; fi
awk -v t="$(median "${tw[@]}")" -v r="$(median "${rw[@]}")" -v l="$(median "${lw[@]}")" \
    -v tc="$(median "${tc[@]}")" -v rc="$(median "${rc[@]}")" 'BEGIN {
    printf "tandrel / rawlist: %.3fx wall, %.3fx cpu\n", t / r, tc / rc
    printf "tandrel / ls -l:   %.3fx wall\n", t / l
}'
if [ -n "$baseline" ]; then
    awk -v t="$(median "${ow[@]}")" -v r="$(median "${rw[@]}")" -v tc="$(median "${oc[@]}")" \
        -v rc="$(median "${rc[@]}")" \
        'BEGIN { printf "baseline / rawlist: %.3fx wall, %.3fx cpu\n", t / r, tc / rc }'
fi
