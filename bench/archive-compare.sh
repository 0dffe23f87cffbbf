#!/usr/bin/env bash
# Times the zip window's runs and the checksum run (tandrel-bench) against zip -r, unzip,
# sha256sum and md5sum on the same data, interleaved, and prints the medians of ROUNDS rounds
# (7; wall time and user+system CPU time, in microseconds) with the ratios ours/theirs.
# usage: bench/archive-compare.sh TANDREL_BENCH DATA_FOLDER BIG_FILE [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=$(realpath "$1")
data=$(realpath "$2")
big=$(realpath "$3")
rounds=${4:-7}
work=$(mktemp -d)
trap 'rm -rf "$work" "$data.zip" "$big.sha256" "$big.md5"; timing_cleanup' EXIT
build_timed

declare -A walls cpus wall cpu
# record NAME COMMAND...: runs the command and keeps its wall and CPU time under NAME.
record() {
    local name=$1 w c
    shift
    read -r w c <<<"$(timed "$@")"
    walls[$name]+="$w "
    cpus[$name]+="$c "
}

for ((round = 1; round <= rounds; round++)); do
    rm -f "$data.zip" "$work/ref.zip"
    record ours-zip "$bench" zip "$data"
    record zip-r sh -c "cd '$data' && zip -qr '$work/ref.zip' ."
    rm -rf "$work/u" "$work/v" && mkdir -p "$work/u" "$work/v"
    cp "$work/ref.zip" "$work/u/archive.zip"
    record ours-unzip "$bench" unzip "$work/u/archive.zip"
    record unzip unzip -q "$work/ref.zip" -d "$work/v"
    record ours-sha256 "$bench" checksum 4 "$big"
    record sha256sum sha256sum "$big"
    record ours-md5 "$bench" checksum 0 "$big"
    record md5sum md5sum "$big"
done
diff -r "$data" "$work/u/archive" >/dev/null && echo "unpacked tree identical to the source"
for name in "${!walls[@]}"; do
    # shellcheck disable=SC2086 # the lists are blank-separated numbers
    wall[$name]=$(median ${walls[$name]})
    # shellcheck disable=SC2086
    cpu[$name]=$(median ${cpus[$name]})
done
echo "medians of $rounds rounds in turns"
ours_size=$(stat -c %s "$data.zip")
ref_size=$(stat -c %s "$work/ref.zip")
printf '%-8s %12s %12s %12s %12s %8s %8s\n' what ours-wall ours-cpu tool-wall tool-cpu wall% cpu%
for pair in "zip ours-zip zip-r" "unzip ours-unzip unzip" "sha256 ours-sha256 sha256sum" "md5 ours-md5 md5sum"; do
    read -r label mine theirs <<<"$pair"
    printf '%-8s %12s %12s %12s %12s %8s %8s\n' "$label" "${wall[$mine]}" "${cpu[$mine]}" "${wall[$theirs]}" \
        "${cpu[$theirs]}" "$(echo "scale=0; 100 * ${wall[$mine]} / ${wall[$theirs]}" | bc)" \
        "$(echo "scale=0; 100 * ${cpu[$mine]} / ${cpu[$theirs]}" | bc)"
done
echo "archive size: ours $ours_size, zip -r $ref_size ($(echo "scale=3; 100 * $ours_size / $ref_size" | bc) %)"
