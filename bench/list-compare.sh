#!/usr/bin/env bash
# Times `tandrel-bench list` against the floor for reading a folder (readdir, one fstatat per
# entry and a locale-aware sort: rawlist.c) and against `ls -l`, side by side on the same
# folder. Builds a folder of 100,000 empty files when none is given.
#   bench/list-compare.sh BUILD/bin/tandrel-bench RAWLIST.c [FOLDER]
set -euo pipefail
bench=${1:?usage: $0 path/to/tandrel-bench path/to/rawlist.c [folder]}
source=${2:?usage: $0 path/to/tandrel-bench path/to/rawlist.c [folder]}
folder=${3:-/tmp/tandrel-list-bench}

if [ ! -d "$folder" ]; then
    mkdir -p "$folder.part"
    (cd "$folder.part" && seq -f 'file%06g.txt' 1 100000 | xargs touch)
    mv "$folder.part" "$folder"
fi
rawlist=$(mktemp)
trap 'rm -f "$rawlist"' EXIT
cc -O2 "$source" -o "$rawlist"

# Wall seconds and CPU seconds (user + system) of one run, output discarded.
timed() {
    /usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%s %.2f", $1, $2 + $3 }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The three take turns ROUNDS times (default 7); the first round only warms the cache.
rounds=${ROUNDS:-7}
declare -a rw rc tw tc lw lc
for round in $(seq 0 "$rounds"); do
    read -r w c <<<"$(timed "$rawlist" "$folder" sort)"
    [ "$round" -gt 0 ] && rw+=("$w") rc+=("$c")
    read -r w c <<<"$(timed "$bench" list "$folder")"
    [ "$round" -gt 0 ] && tw+=("$w") tc+=("$c")
    read -r w c <<<"$(timed ls -l "$folder")"
    [ "$round" -gt 0 ] && lw+=("$w") lc+=("$c")
done
report() {
    printf '%-14s wall %5.2f s  cpu %5.2f s\n' "$1" "$(median "${@:2:$rounds}")" "$(median "${@:$((rounds + 2))}")"
}
report rawlist "${rw[@]}" "${rc[@]}"
report tandrel-bench "${tw[@]}" "${tc[@]}"
report "ls -l" "${lw[@]}" "${lc[@]}"
awk -v t="$(median "${tw[@]}")" -v r="$(median "${rw[@]}")" -v l="$(median "${lw[@]}")" \
    -v tc="$(median "${tc[@]}")" -v rc="$(median "${rc[@]}")" 'BEGIN {
    printf "tandrel-bench / rawlist: %.2fx wall, %.2fx cpu\n", t / r, tc / rc
    printf "tandrel-bench / ls -l:   %.2fx wall\n", t / l
}'
