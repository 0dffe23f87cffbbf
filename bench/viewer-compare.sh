#!/usr/bin/env bash
# The viewer's speed and memory goals, side by side in one run:
#  - the hex view on a 1 MiB file and on a 100 GiB sparse file (open, first screen, last
#    screen; resident memory while mapped);
#  - a 6000 x 4000 JPEG fitted into 1600 x 1000, against `djpeg -scale 1/4` on the same file
#    (libjpeg-turbo-progs, which also gives cjpeg to make the picture);
#  - listing the icons of a library with 50 icons.
#   bench/viewer-compare.sh BUILD/bin/tandrel-bench [WORK]
set -euo pipefail
bench=${1:?usage: $0 path/to/tandrel-bench [work folder]}
work=${2:-/tmp/tandrel-viewer-bench}
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work"

[ -f "$work/small.bin" ] || head -c 1048576 /dev/urandom > "$work/small.bin"
[ -f "$work/sparse.img" ] || truncate -s 100G "$work/sparse.img"
if [ ! -f "$work/photo.jpg" ]; then
    python3 - "$work/photo.ppm" <<'PY'
import sys
w, h = 6000, 4000
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    row = bytearray(w * 3)
    for y in range(h):
        for x in range(w):
            row[3 * x] = x * 255 // w
            row[3 * x + 1] = y * 255 // h
            row[3 * x + 2] = ((x * 7 + y * 13) >> 4) & 255
        f.write(row)
PY
    cjpeg -quality 90 "$work/photo.ppm" > "$work/photo.jpg"
    rm "$work/photo.ppm"
fi

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "== hex view (median of the per-run medians, 9 runs taking turns)"
small=() big=()
for round in $(seq 1 9); do
    small+=("$("$bench" hexview "$work/small.bin" | sed -E 's/.*together ([0-9.]+) us.*/\1/')")
    big+=("$("$bench" hexview "$work/sparse.img" | sed -E 's/.*together ([0-9.]+) us.*/\1/')")
done
"$bench" hexview "$work/small.bin"
"$bench" hexview "$work/sparse.img"
awk -v s="$(median "${small[@]}")" -v b="$(median "${big[@]}")" 'BEGIN {
    printf "1 MiB: %.1f us   100 GiB: %.1f us   ratio %.2f\n", s, b, b / s }'

echo "== picture 6000 x 4000 into 1600 x 1000"
"$bench" picture "$work/photo.jpg" 1600x1000 --repeat 9
times=()
for round in $(seq 1 9); do
    start=$(date +%s%N)
    djpeg -scale 1/4 "$work/photo.jpg" > /dev/null
    times+=("$(( ($(date +%s%N) - start) / 1000 ))")
done
echo "djpeg -scale 1/4: $(median "${times[@]}" | awk '{ printf "%.2f", $1 / 1000 }') ms (median of 9, whole process)"

echo "== icons"
"$bench" icons "$here/../tests/data/viewer/fifty.dll"
