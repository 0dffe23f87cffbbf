#!/usr/bin/env bash
# Makes the viewer's test files. The icons are drawn by the Python below; the programs and
# libraries that carry them are built with Debian's mingw-w64 tools:
#   apt-get install gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
# The outputs are committed, so the tests need no cross compiler. Run from anywhere.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 1. Icon files: five icons of several sizes and depths (8-bit, 24-bit, 32-bit with alpha,
#    and a PNG-compressed 256 x 256 image), each of its own colour; fifty small ones.
python3 "$here/make_icons.py" icons "$work"
cp "$work/icon0.ico" "$here/sample.ico"

# 2. Programs and libraries with those icons as resources. A named group sorts before the
#    numbered ones, so "MAINICON" is icon 0.
{
    echo 'MAINICON ICON "icon0.ico"'
    echo '2 ICON "icon1.ico"'
    echo '3 ICON "icon2.ico"'
    echo '10 ICON "icon3.ico"'
    echo '20 ICON "icon4.ico"'
} > "$work/five.rc"
for i in $(seq 0 49); do
    echo "$((i + 1)) ICON \"small$i.ico\""
done > "$work/fifty.rc"
echo 'int main(void) { return 0; }' > "$work/main.c"

cd "$work"
x86_64-w64-mingw32-windres five.rc -O coff -o five64.o
x86_64-w64-mingw32-gcc -Os -s -o "$here/five.exe" main.c five64.o
x86_64-w64-mingw32-windres -F pe-i386 five.rc -O coff -o five32.o
i686-w64-mingw32-ld --dll -e 0 -s -o "$here/five32.dll" five32.o
x86_64-w64-mingw32-windres fifty.rc -O coff -o fifty.o
x86_64-w64-mingw32-ld --dll -e 0 -s -o "$here/fifty.dll" fifty.o

# 3. Damaged copies: offsets outside the file, loops in the resource tree, huge counts,
#    images that lie about their size.
mkdir -p "$here/hostile"
rm -f "$here"/hostile/*
python3 "$here/make_icons.py" hostile "$here"
ls -l "$here" "$here/hostile"
