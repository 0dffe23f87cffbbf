#!/usr/bin/env bash
# Times `tandrel-bench verify` (the verify window's check of a checksum file) against
# `sha256sum -c` and `md5sum -c` on the same lists, in turns, and prints the medians of ROUNDS
# rounds (7; wall time and user+system CPU time, in microseconds) with the ratios ours/theirs.
# Three sets, made in WORK when missing: one file of 1 GiB, 4,000 files of 64 KiB, 20,000 files
# of 4 KiB; the lists are written by sha256sum and md5sum. The files are read once before the
# rounds, so every round reads from the page cache.
# usage: bench/verify-compare.sh TANDREL_BENCH [WORK] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=$(realpath "$1")
work=${2:-/tmp/tandrel-verify-bench}
rounds=${3:-7}
trap 'timing_cleanup' EXIT
build_timed
mkdir -p "$work"
work=$(realpath "$work")

# make_set NAME COUNT SIZE: COUNT files of SIZE bytes in WORK/NAME with both lists.
make_set() {
    local name=$1 count=$2 size=$3
    [ -f "$work/$name/SHA256SUMS" ] && return 0
    rm -rf "$work/$name" && mkdir -p "$work/$name.part"
    if [ "$count" -eq 1 ]; then
        head -c "$size" /dev/urandom >"$work/$name.part/f0"
    else
        head -c $((count * size)) /dev/urandom | (cd "$work/$name.part" && split -b "$size" -a 5 - f)
    fi
    (cd "$work/$name.part" && find . -type f -name 'f*' -printf '%P\n' | sort >names &&
        xargs -d '\n' sha256sum <names >SHA256SUMS && xargs -d '\n' md5sum <names >MD5SUMS &&
        rm names)
    mv "$work/$name.part" "$work/$name"
}
make_set big 1 $((1024 * 1024 * 1024))
make_set medium 4000 $((64 * 1024))
make_set small 20000 4096
for set in big medium small; do
    cat "$work/$set"/f* >/dev/null
done

declare -A walls cpus wall cpu
record() {
    local name=$1 folder=$2 w c
    shift 2
    read -r w c <<<"$(cd "$folder" && timed "$@")"
    walls[$name]+="$w "
    cpus[$name]+="$c "
}
for ((round = 1; round <= rounds; round++)); do
    for set in big medium small; do
        record "$set-ours-sha256" "$work/$set" "$bench" verify SHA256SUMS
        record "$set-sha256sum" "$work/$set" sha256sum -c --quiet SHA256SUMS
        record "$set-ours-md5" "$work/$set" "$bench" verify MD5SUMS
        record "$set-md5sum" "$work/$set" md5sum -c --quiet MD5SUMS
    done
done
for name in "${!walls[@]}"; do
    # shellcheck disable=SC2086 # the lists are blank-separated numbers
    wall[$name]=$(median ${walls[$name]})
    # shellcheck disable=SC2086
    cpu[$name]=$(median ${cpus[$name]})
done
echo "medians of $rounds rounds in turns, $(nproc) processors"
printf '%-14s %12s %12s %12s %12s %8s %8s\n' what ours-wall ours-cpu tool-wall tool-cpu wall% cpu%
for set in big medium small; do
    for pair in "sha256 ours-sha256 sha256sum" "md5 ours-md5 md5sum"; do
        read -r label mine theirs <<<"$pair"
        mine="$set-$mine" theirs="$set-$theirs"
        printf '%-14s %12s %12s %12s %12s %8s %8s\n' "$set-$label" "${wall[$mine]}" "${cpu[$mine]}" \
            "${wall[$theirs]}" "${cpu[$theirs]}" \
            "$(echo "scale=0; 100 * ${wall[$mine]} / ${wall[$theirs]}" | bc)" \
            "$(echo "scale=0; 100 * ${cpu[$mine]} / ${cpu[$theirs]}" | bc)"
    done
done
