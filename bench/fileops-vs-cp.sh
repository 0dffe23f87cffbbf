#!/usr/bin/env bash
# Times `tandrel-bench copy` against `cp -r` (GNU coreutils) on the same data and file
# system, side by side: one 1 GiB file, and a tree of 20,000 files of 4 KiB. Each copy runs
# twice and the second run counts (warm cache for both). Also times a move within the
# volume (a rename, whatever the size) and the main-thread delay while a worker copies.
#   bench/fileops-vs-cp.sh BUILD/bin/tandrel-bench [WORK_FOLDER]
set -euo pipefail
bench=${1:?usage: $0 path/to/tandrel-bench [work folder]}
work=${2:-/tmp/tandrel-fileops-bench}

mkdir -p "$work/src"
if [ ! -f "$work/src/big.bin" ]; then
    head -c 1G /dev/urandom >"$work/src/big.bin"
fi
if [ ! -d "$work/src/tree" ]; then
    mkdir -p "$work/src/tree.part"
    for d in $(seq -w 0 99); do
        mkdir "$work/src/tree.part/d$d"
        head -c $((200 * 4096)) /dev/urandom | (cd "$work/src/tree.part/d$d" && split -b 4096 -a 3 - f)
    done
    mv "$work/src/tree.part" "$work/src/tree"
fi

# Seconds of the second of two runs of "$@" into a fresh target folder ($target).
timed() {
    local seconds=0
    for run in 1 2; do
        rm -rf "$target"
        mkdir -p "$target"
        sync
        local start=$EPOCHREALTIME
        "$@"
        local end=$EPOCHREALTIME
        seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    done
    echo "$seconds"
}

for item in big.bin tree; do
    target="$work/cp"
    cp_time=$(timed cp -r "$work/src/$item" "$target/")
    target="$work/tandrel"
    tb_time=$(timed "$bench" copy "$work/src/$item" "$target")
    cmp -s <(cd "$work/cp" && find . -type f -exec md5sum {} + | sort) \
        <(cd "$work/tandrel" && find . -type f -exec md5sum {} + | sort) ||
        { echo "copies differ for $item" >&2; exit 1; }
    awk -v i="$item" -v c="$cp_time" -v t="$tb_time" \
        'BEGIN { printf "%-8s cp -r %7.3f s   tandrel-bench copy %7.3f s   ratio %.2f\n", i, c, t, t / c }'
done

# A move within the volume: the 1 GiB file and back.
mkdir -p "$work/moved"
start=$EPOCHREALTIME
"$bench" move "$work/src/big.bin" "$work/moved"
end=$EPOCHREALTIME
"$bench" move "$work/moved/big.bin" "$work/src"
awk -v a="$start" -v b="$end" 'BEGIN { printf "move of 1 GiB within the volume: %.3f s\n", b - a }'

rm -rf "$work/tandrel"
mkdir -p "$work/tandrel"
"$bench" copy-latency "$work/src/tree" "$work/src/big.bin" "$work/tandrel"
rm -rf "$work/cp" "$work/tandrel" "$work/moved"
