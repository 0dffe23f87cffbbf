#!/usr/bin/env bash
# Times archives as folders (tandrel-bench archive extract / pack / list, exactly the panel's
# F5 out of an archive, the pack command and the panel's read) against bsdtar on the same
# files, interleaved, and prints the medians of ROUNDS rounds (5; wall and user+system CPU
# time, in microseconds) with the ratios ours/theirs:
#   pack     DATA into tar.zst (zstd level 3) and zip (deflate level 6): bsdtar -caf at the same
#            level;
#   extract  those two archives (made by bsdtar) into an empty folder: bsdtar -xf;
#   list     a zip and a tar.gz of 100,000 small files (made here, in WORK): bsdtar -tf.
# WORK (default: a new temporary folder) holds the archives and the extracted trees: put it
# on the same file system as DATA, or on a tmpfs to time the work without the disk. DATA
# should hold no symbolic links that lead out of it: F5 out of an archive refuses those (and
# says so), bsdtar writes them.
# usage: bench/archivefs-compare.sh TANDREL_BENCH DATA_FOLDER [ROUNDS] [WORK]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=$(realpath "$1")
data=$(realpath "$2")
rounds=${3:-5}
work=${4:-$(mktemp -d)}
mkdir -p "$work"
work=$(realpath "$work")
trap 'rm -rf "$work/out" "$work/x" "$work/y"; timing_cleanup' EXIT
build_timed
parent=$(dirname "$data")
name=$(basename "$data")

# 100 folders of 1,000 files of 100 bytes: 100,100 entries.
many="$work/many"
if [ ! -d "$many" ]; then
    mkdir -p "$many.part"
    for d in $(seq -w 0 99); do
        mkdir "$many.part/d$d"
        head -c 100000 /dev/urandom | (cd "$many.part/d$d" && split -b 100 -a 3 - f)
    done
    mv "$many.part" "$many"
fi
[ -f "$work/many.zip" ] || (cd "$work" && bsdtar -caf many.zip many)
[ -f "$work/many.tar.gz" ] || (cd "$work" && bsdtar -caf many.tar.gz many)
(cd "$parent" && bsdtar --options zstd:compression-level=3 -caf "$work/ref.tar.zst" "$name")
(cd "$parent" && bsdtar --options zip:compression-level=6 -caf "$work/ref.zip" "$name")

declare -A walls cpus wall cpu
# record NAME COMMAND...: runs the command and keeps its wall and CPU time under NAME.
record() {
    local label=$1 w c
    shift
    read -r w c <<<"$(timed "$@")"
    walls[$label]+="$w "
    cpus[$label]+="$c "
}
fresh() { rm -rf "$work/x" "$work/y" "$work/out" && mkdir -p "$work/x" "$work/y" "$work/out"; }

for ((round = 1; round <= rounds; round++)); do
    fresh
    record ours-pack-zst "$bench" archive pack tar.zst:3 "$work/out/a.tar.zst" "$data"
    record bsdtar-pack-zst sh -c "cd '$parent' && bsdtar --options zstd:compression-level=3 -caf '$work/out/b.tar.zst' '$name'"
    record ours-pack-zip "$bench" archive pack zip:6 "$work/out/a.zip" "$data"
    record bsdtar-pack-zip sh -c "cd '$parent' && bsdtar --options zip:compression-level=6 -caf '$work/out/b.zip' '$name'"
    sizes="tar.zst ours $(stat -c %s "$work/out/a.tar.zst"), bsdtar $(stat -c %s "$work/out/b.tar.zst"); zip ours $(stat -c %s "$work/out/a.zip"), bsdtar $(stat -c %s "$work/out/b.zip")"
    for kind in tar.zst zip; do
        fresh
        record "ours-extract-$kind" "$bench" archive extract "$work/ref.$kind" "$work/x"
        record "bsdtar-extract-$kind" bsdtar -xf "$work/ref.$kind" -C "$work/y"
    done
    for kind in zip tar.gz; do
        record "ours-list-$kind" "$bench" archive list "$work/many.$kind"
        record "bsdtar-list-$kind" sh -c "bsdtar -tf '$work/many.$kind' > /dev/null"
    done
done
diff -r "$work/x/$name" "$data" >/dev/null && echo "the zip extracted by tandrel-bench is identical to the source"
for label in "${!walls[@]}"; do
    # shellcheck disable=SC2086 # the lists are blank-separated numbers
    wall[$label]=$(median ${walls[$label]})
    # shellcheck disable=SC2086
    cpu[$label]=$(median ${cpus[$label]})
done
echo "medians of $rounds rounds in turns, $(du -sb "$data" | cut -f1) bytes in $(find "$data" | wc -l) entries"
printf '%-16s %12s %12s %12s %12s %8s %8s\n' what ours-wall ours-cpu bsdtar-wall bsdtar-cpu wall% cpu%
for what in pack-zst pack-zip extract-tar.zst extract-zip list-zip list-tar.gz; do
    mine=ours-$what
    theirs=bsdtar-$what
    printf '%-16s %12s %12s %12s %12s %8s %8s\n' "$what" "${wall[$mine]}" "${cpu[$mine]}" \
        "${wall[$theirs]}" "${cpu[$theirs]}" \
        "$(echo "scale=0; 100 * ${wall[$mine]} / ${wall[$theirs]}" | bc)" \
        "$(echo "scale=0; 100 * ${cpu[$mine]} / ${cpu[$theirs]}" | bc)"
done
echo "archive sizes: $sizes"
