#!/usr/bin/env bash
# The picture search's thumbnails against gdk-pixbuf-thumbnailer (libgdk-pixbuf2.0-bin), which
# also decodes JPEGs at a reduced scale, run once per file one after another:
#  - 500 JPEG photos of 12 megapixels (4000 x 3000, made once with ImageMagick's convert);
#  - ours cold (an empty cache, every photo decoded) and warm (the desktop's cache filled by
#    the cold run's twin, every thumbnail read from it).
#   bench/thumbnails-compare.sh BUILD/bin/tandrel-bench [WORK] [COUNT]
set -euo pipefail
bench=${1:?usage: $0 path/to/tandrel-bench [work folder] [count]}
work=${2:-/tmp/tandrel-thumbnails-bench}
count=${3:-500}
mkdir -p "$work/photos" "$work/out"

if [ ! -f "$work/photo.jpg" ]; then
    convert -size 1000x750 plasma:fractal -resize '4000x3000!' -quality 90 "$work/photo.jpg"
fi
# Distinct files with the same content: each is a picture of its own to every program.
for i in $(seq -w 1 "$count"); do
    [ -f "$work/photos/photo$i.jpg" ] || cp "$work/photo.jpg" "$work/photos/photo$i.jpg"
done
cat "$work"/photos/*.jpg > /dev/null # into the page cache for everybody alike

export XDG_CACHE_HOME="$work/cache"
rm -rf "$XDG_CACHE_HOME"

echo "== gdk-pixbuf-thumbnailer -s 128, one file after another"
start=$(date +%s.%N)
for f in "$work"/photos/*.jpg; do
    gdk-pixbuf-thumbnailer -s 128 "$f" "$work/out/thumb.png"
done
end=$(date +%s.%N)
echo "pictures-per-second $(echo "$count / ($end - $start)" | bc -l | cut -c1-6)"

echo "== tandrel-bench thumbnails --cold"
"$bench" thumbnails "$work/photos" --cold
echo "== tandrel-bench thumbnails (fills the cache)"
"$bench" thumbnails "$work/photos" > /dev/null
echo "== tandrel-bench thumbnails (warm cache)"
"$bench" thumbnails "$work/photos"
