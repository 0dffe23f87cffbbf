#!/usr/bin/env bash
# The picture search's thumbnails against gdk-pixbuf-thumbnailer (libgdk-pixbuf2.0-bin), which
# also decodes JPEGs at a reduced scale, run once per file one after another:
#  - COUNT JPEG photos of 12 megapixels (4000 x 3000, made once with ImageMagick's convert;
#    hard links of one photo, each a picture of its own to every program);
#  - the same photos carrying a 160 x 120 thumbnail in their EXIF data, as cameras write it
#    (made with exiftool, package libimage-exiftool-perl; left out without it);
#  - ours cold (an empty cache, no thumbnail from it) and warm (the desktop's cache filled by
#    the cold run's twin, every thumbnail read from it); wall and CPU time, per CPU second too,
#    and the growth of our resident memory.
#   bench/thumbnails-compare.sh BUILD/bin/tandrel-bench [WORK] [COUNT]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/timing.sh"
bench=${1:?usage: $0 path/to/tandrel-bench [work folder] [count]}
work=${2:-/tmp/tandrel-thumbnails-bench}
count=${3:-500}
trap timing_cleanup EXIT
build_timed
mkdir -p "$work/photos" "$work/out"

if [ ! -f "$work/photo.jpg" ]; then
    convert -size 1000x750 plasma:fractal -resize '4000x3000!' -quality 90 "$work/photo.jpg"
fi
sets=photos
if command -v exiftool >/dev/null; then
    if [ ! -f "$work/photo-exif.jpg" ]; then
        convert "$work/photo.jpg" -resize 160x120 -quality 85 "$work/exif-thumb.jpg"
        cp "$work/photo.jpg" "$work/photo-exif.jpg"
        exiftool -q -overwrite_original "-ThumbnailImage<=$work/exif-thumb.jpg" "$work/photo-exif.jpg"
    fi
    mkdir -p "$work/exif"
    sets="photos exif"
fi
for i in $(seq -w 1 "$count"); do
    [ -f "$work/photos/photo$i.jpg" ] || ln "$work/photo.jpg" "$work/photos/photo$i.jpg"
    [ -d "$work/exif" ] && { [ -f "$work/exif/photo$i.jpg" ] || ln "$work/photo-exif.jpg" "$work/exif/photo$i.jpg"; }
done
cat "$work/photo.jpg" > /dev/null # into the page cache for everybody alike

export XDG_CACHE_HOME="$work/cache"
for set in $sets; do
    rm -rf "$XDG_CACHE_HOME"
    echo "== $set: gdk-pixbuf-thumbnailer -s 128, one file after another"
    read -r wall cpu <<<"$(timed bash -c 'for f in "$1"/*.jpg; do gdk-pixbuf-thumbnailer -s 128 "$f" "$2"; done' \
        sh "$work/$set" "$work/out/thumb.png")"
    awk -v n="$count" -v w="$wall" -v c="$cpu" 'BEGIN {
        printf "seconds %.3f\ncpu-seconds %.3f\npictures-per-second %.1f\npictures-per-cpu-second %.1f\n",
            w, c, n / w, n / c }'
    echo "== $set: tandrel-bench thumbnails --cold"
    "$bench" thumbnails "$work/$set" --cold
    echo "== $set: tandrel-bench thumbnails (fills the cache)"
    "$bench" thumbnails "$work/$set" > /dev/null
    echo "== $set: tandrel-bench thumbnails (warm cache)"
    "$bench" thumbnails "$work/$set"
done
