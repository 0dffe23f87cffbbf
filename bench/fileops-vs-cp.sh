#!/usr/bin/env bash
# Times `tandrel-bench copy` against `cp -r` (GNU coreutils) on the same data and file
# system, side by side: one 1 GiB file, and a tree of 20,000 files of 4 KiB. Also times a
# move within the volume (a rename, whatever the size) and the main-thread delay while a
# worker copies.
#   bench/fileops-vs-cp.sh BUILD/bin/tandrel-bench [WORK_FOLDER]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=${1:?usage: $0 path/to/tandrel-bench [work folder]}
work=${2:-/tmp/tandrel-fileops-bench}

mkdir -p "$work/src"
if [ ! -f "$work/src/big.bin" ]; then
    head -c 1G /dev/urandom >"$work/src/big.bin"
fi
make_small_files "$work/src/tree"

# Seconds of one run of "$@" into a fresh, empty target folder ($target), caches written.
timed_into_target() {
    rm -rf "$target"
    mkdir -p "$target"
    sync
    local start=$EPOCHREALTIME
    "$@"
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

# The two tools take turns, ROUNDS times (default 5); the first round only warms the cache.
# On a busy machine single runs vary a lot: the medians are compared.
rounds=${ROUNDS:-5}
# The fixed cost of starting each program (tandrel-bench loads Qt and GIO): copying one
# small file. The net ratio leaves it out.
echo tiny >"$work/src/tiny.txt"
cp_fixed=()
tb_fixed=()
for round in $(seq 0 "$rounds"); do
    target="$work/cp"
    cp_fixed+=("$(timed_into_target cp -r "$work/src/tiny.txt" "$target/")")
    target="$work/tandrel"
    tb_fixed+=("$(timed_into_target "$bench" copy "$work/src/tiny.txt" "$target")")
done
cp_fixed=$(median "${cp_fixed[@]}")
tb_fixed=$(median "${tb_fixed[@]}")
echo "start-up, one small file: cp -r $cp_fixed s, tandrel-bench copy $tb_fixed s"

for item in big.bin tree; do
    cp_times=()
    tb_times=()
    for round in $(seq 0 "$rounds"); do
        target="$work/cp"
        c=$(timed_into_target cp -r "$work/src/$item" "$target/")
        target="$work/tandrel"
        t=$(timed_into_target "$bench" copy "$work/src/$item" "$target")
        if [ "$round" -gt 0 ]; then
            cp_times+=("$c")
            tb_times+=("$t")
        fi
    done
    cmp -s <(cd "$work/cp" && find . -type f -exec md5sum {} + | sort) \
        <(cd "$work/tandrel" && find . -type f -exec md5sum {} + | sort) ||
        { echo "copies differ for $item" >&2; exit 1; }
    cp_median=$(median "${cp_times[@]}")
    tb_median=$(median "${tb_times[@]}")
    echo "$item: cp -r ${cp_times[*]}"
    echo "$item: tandrel-bench copy ${tb_times[*]}"
    awk -v i="$item" -v c="$cp_median" -v t="$tb_median" -v cf="$cp_fixed" -v tf="$tb_fixed" \
        'BEGIN { printf "%-8s median: cp -r %.3f s, tandrel-bench copy %.3f s, ratio %.2f, net of start-up %.2f\n", i, c, t, t / c, (t - tf) / (c - cf) }'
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
